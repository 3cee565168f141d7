# Logon recorder at the start of a login (install as /etc/profile.d/quillbex-gate.sh, or put
# these lines at the top of a user's ~/.profile). The shell goes on only when the recorder
# ends with status 0: a recorded logon, or the pass-names. A lock-out, a fatal report, a
# hang-up or any other end closes the login. The signal keys are ignored until the recorder
# has the terminal, so that no key breaks out of the profile first.
trap '' INT QUIT TSTP
sudo -n -u quillbex /usr/bin/quillbex --drive C=/var/lib/quillbex/drive_c --syslog || exit
trap - INT QUIT TSTP
