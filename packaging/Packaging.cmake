# What `cmake --install` puts where, and the Debian package CPack makes of it.

include(GNUInstallDirs)

install(TARGETS quillbex quillbex-admin quillbex-shell RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages and the changelog are installed compressed, as Debian keeps them; gzip -n keeps
# no time stamp, so the same sources give the same package.
find_program(QUILLBEX_GZIP gzip REQUIRED)
set(compressed_files)
foreach(source man/quillbex.1 man/quillbex-admin.8 man/quillbex-shell.8 packaging/changelog)
  get_filename_component(name ${source} NAME)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/compressed/${name}.gz)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/compressed
    COMMAND sh -c "${QUILLBEX_GZIP} -9nc \"$0\" > \"$1\"" ${CMAKE_CURRENT_SOURCE_DIR}/${source}
            ${output}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND compressed_files ${output})
endforeach()
add_custom_target(quillbex_compressed_docs ALL DEPENDS ${compressed_files})

set(compressed ${CMAKE_CURRENT_BINARY_DIR}/compressed)
install(FILES ${compressed}/quillbex.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${compressed}/quillbex-admin.8.gz ${compressed}/quillbex-shell.8.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man8)
file(GLOB doc_pages CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.md)
install(FILES README.md ${doc_pages} packaging/copyright ${compressed}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/examples/quillbex-gate.sh docs/examples/quillbex-rotate.cron
        DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# The gate's set-up, which the maintainer scripts put in place: the account (sysusers), its
# data directory (tmpfiles), the sudo rule (copied to /etc/sudoers.d, and removed with the
# package) and the gate's configuration, a conffile. The configuration and the kiosk unit
# have absolute places: install them with DESTDIR, as the package does.
install(FILES packaging/quillbex.sysusers DESTINATION lib/sysusers.d RENAME quillbex.conf)
install(FILES packaging/quillbex.tmpfiles DESTINATION lib/tmpfiles.d RENAME quillbex.conf)
install(FILES docs/examples/quillbex.sudoers DESTINATION ${CMAKE_INSTALL_DATADIR}/quillbex)
install(FILES packaging/gate.conf DESTINATION /etc/quillbex)
install(FILES docs/examples/quillbex-kiosk@.service DESTINATION /lib/systemd/system)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbex)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(QUILLBEX_MAINTAINER "Quillbex developers <developers@quillbex.example>"
    CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${QUILLBEX_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${QUILLBEX_MAINTAINER})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps finds the libraries' packages
# The recorder loads ncursesw only for a run on a terminal, so dpkg-shlibdeps cannot see it;
# its package (and that of its terminfo part) is named here.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libncursesw6 (>= 6), libtinfo6 (>= 6)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS sudo)  # the gate's recorder runs through one sudo rule
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/prerm
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/postrm
    ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/conffiles)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "logon recorder in front of a login or a console")
# CPack puts the summary first and indents each line of the description by one blank.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quillbex takes the terminal over before a shell or a login prompt, asks for a
first and a last name, admits only the names of an access list (any other
name locks the terminal), lets an administrator through with two pass-names,
and appends a dated record of each logon to a plain log and, in protected
form, to a hidden log. It runs on a small emulated PC with DOS drives on host
directories, and can report each logon to the system log.

quillbex-shell is the gate as an account's login shell: every session of the
account, over ssh, su or a console login, passes the recorder first, and one
without a terminal runs nothing. Installing sets the gate up: the quillbex
account, its data directory, the sudo rule and /etc/quillbex/gate.conf.

quillbex-admin prepares the access list and the pass-names and reads the
logs as last and lastlog read theirs.")
include(CPack)
