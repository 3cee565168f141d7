/*
 * Drives the admin tool's commands through Run and checks exit status, messages and the resulting
 * files. In these tests status 0 also covers runs that only print a notice, 1 goes with refused
 * keys or file contents, and 2 with a symbolic link, a missing file or a mistyped option. Expected
 * contents come from ProtectedFile, so files are compared in their protected form, while the list
 * command shows the names in plain text. A recurring rule is that a refused command leaves the
 * file byte for byte as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "admin_runner.h"
#include "protect/protected_file.h"
#include "protect/protected_line.h"

namespace quillbex::admin::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

class AccessTest : public AdminToolTest {};

TEST_F(AccessTest, AddListAndRemove) {
  RunResult result = Run({"access", "add", "ACC.ESS", "John Smith", "mary Jones"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadFile("ACC.ESS"), ProtectedFile({"John Smith", "mary Jones"}));
  EXPECT_EQ(Mode("ACC.ESS"), 0600u);
  EXPECT_EQ(DosAttribute("ACC.ESS"), "0x7");

  // A name already in the list is no error: it brings a notice, and the new name beside it is
  // still appended at the end.
  result = Run({"access", "add", "ACC.ESS", "John Smith", "Ann Lee"});
  EXPECT_EQ(result.status, 0);
  EXPECT_THAT(result.err, HasSubstr("\"John Smith\" is already in the access list"));
  result = Run({"access", "list", "ACC.ESS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "John Smith\nmary Jones\nAnn Lee\n");

  result = Run({"access", "remove", "ACC.ESS", "John Smith"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Run({"access", "list", "ACC.ESS"}).out, "mary Jones\nAnn Lee\n");
  // Rewriting the list must carry the attribute over, so it is checked again after each kind of
  // change.
  EXPECT_EQ(DosAttribute("ACC.ESS"), "0x7");

  const std::string before = ReadFile("ACC.ESS");
  // Ann Lee is in the list but John Smith was removed above. One absent name fails the whole
  // command, so Ann Lee must still be there afterwards.
  result = Run({"access", "remove", "ACC.ESS", "Ann Lee", "John Smith"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("\"John Smith\" is not in the access list"));
  EXPECT_EQ(ReadFile("ACC.ESS"), before);

  EXPECT_THAT(Entries(), ElementsAre("ACC.ESS"));  // no new file left behind

  // The last names removed: a list that admits no one, said so.
  result = Run({"access", "remove", "ACC.ESS", "Ann Lee", "mary Jones"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_THAT(result.err, HasSubstr("every logon ends in the lock-out"));
  // The emptied list stays as a file of no bytes; it is not deleted.
  EXPECT_EQ(ReadFile("ACC.ESS"), "");
  EXPECT_EQ(DosAttribute("ACC.ESS"), "0x7");
}

// A list behind a symbolic link is a file elsewhere: the writing commands leave it alone, in
// whatever case the name is given; reading it is still allowed.
TEST_F(AccessTest, WritingCommandsRefuseAListBehindASymbolicLink) {
  std::filesystem::create_directory(Path("elsewhere"));
  WriteFile("elsewhere/T.ESS", ProtectedFile({"John Smith"}));
  std::filesystem::create_symlink(Path("elsewhere/T.ESS"), Path("ACC.ESS"));
  // Both names lead to the same target, so a single comparison after the loop shows that neither
  // the access nor the passnames command wrote through its link.
  std::filesystem::create_symlink(Path("elsewhere/T.ESS"), Path("PASS.WRD"));
  const std::vector<std::vector<std::string>> writes = {
      {"access", "add", "ACC.ESS", "Mary Jones"},
      {"access", "add", "acc.ess", "Mary Jones"},
      {"access", "remove", "ACC.ESS", "John Smith"},
      {"passnames", "PASS.WRD", "Open", "Sesame"}};
  for (const std::vector<std::string>& args : writes) {
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 2) << args[1];
    EXPECT_THAT(result.err, HasSubstr("is a symbolic link")) << args[1];
  }
  EXPECT_EQ(ReadFile("elsewhere/T.ESS"), ProtectedFile({"John Smith"}));
  // Replacing the link with a regular file would also leave the target untouched, so the link
  // itself is checked.
  EXPECT_TRUE(std::filesystem::is_symlink(Path("ACC.ESS")));
  EXPECT_EQ(Run({"access", "list", "ACC.ESS"}).out, "John Smith\n");
}

TEST_F(AccessTest, RefusesKeysTheLogonProgramCouldNeverMatch) {
  for (const std::string& key : std::vector<std::string>{
           "John", "John  Smith", " John Smith", "John Smith ", "John ", "Jo3n Smith",
           "John-Paul Smith", "J\xE9r\xF4me Smith", "John Smith Jr", "John\tSmith", "",
           std::string(256, 'a') + " Smith", "John " + std::string(256, 'b')}) {
    // The valid Ann Lee comes first, so the missing file afterwards proves that all keys are
    // judged before anything is written.
    const RunResult result = Run({"access", "add", "ACC.ESS", "Ann Lee", key});
    EXPECT_EQ(result.status, 1) << key;
    EXPECT_THAT(result.err, HasSubstr("refused name key")) << key;
    EXPECT_FALSE(Exists("ACC.ESS")) << key;
  }
}

// A key of two one-letter names whose protected form holds the byte.
std::optional<std::string> KeyProtectedWith(char byte) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  // Tries up to 52 * 52 = 2,704 keys in a fixed order, so each run finds the same one.
  for (const char first : letters) {
    for (const char last : letters) {
      const std::string key{first, ' ', last};
      if (protect::ProtectLine(key).find(byte) != std::string::npos) return key;
    }
  }
  return std::nullopt;
}

TEST_F(AccessTest, KeysWhoseProtectedFormHoldsCarriageReturnOrZero) {
  const auto with_cr = KeyProtectedWith('\r');
  const auto with_zero = KeyProtectedWith('\0');
  // Both values are dereferenced below, so the test has to stop here if either search found
  // nothing.
  ASSERT_TRUE(with_cr && with_zero);
  // A carriage return inside a line could pass for part of a line end, and a zero byte for the end
  // of a string. With an ordinary name between the two keys, a wrong split or a cut would show in
  // the count or in the listing.
  const RunResult added = Run({"access", "add", "ACC.ESS", *with_cr, "John Smith", *with_zero});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_EQ(protect::SplitProtectedLines(ReadFile("ACC.ESS")).size(), 3u);
  EXPECT_EQ(Run({"access", "list", "ACC.ESS"}).out,
            *with_cr + "\nJohn Smith\n" + *with_zero + "\n");
}

TEST_F(AccessTest, CorruptLineIsNamedAndTheFileLeftAlone) {
  // 0xFE unscrambles to 0x80, a run marker with no count after it, so the second line cannot be
  // restored. The first line is valid, which makes the line number in the message meaningful.
  const std::string corrupt = ProtectedFile({"John Smith"}) + "\xFE\r\n";
  WriteFile("ACC.ESS", corrupt);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"access", "add", "ACC.ESS", "Ann Lee"},
        {"access", "remove", "ACC.ESS", "John Smith"},
        {"access", "list", "ACC.ESS"}}) {
    const RunResult result = Run(args);
    EXPECT_EQ(result.status, 1) << args[1];
    EXPECT_THAT(result.err, HasSubstr("ACC.ESS: line 2 is corrupt")) << args[1];
    EXPECT_EQ(ReadFile("ACC.ESS"), corrupt);
  }
}

TEST_F(AccessTest, ListNamesLinesThatCanNeverMatch) {
  // The two blanks make the second name one that add would refuse, so it is written to the file
  // directly. Listing still prints it and succeeds, with only a warning.
  WriteFile("ACC.ESS", ProtectedFile({"John Smith", "JOHN  SMITH"}));
  const RunResult result = Run({"access", "list", "ACC.ESS"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "John Smith\nJOHN  SMITH\n");
  EXPECT_THAT(result.err, HasSubstr("line 2 can never be matched"));
  EXPECT_EQ(Run({"access", "list", "NONE.ESS"}).status, 2);
}

}  // namespace
TEST_F(AccessTest, EditsTheFileTheLogonProgramWouldOpen) {
  // DOS names match without regard to case: a list kept as acc.ess is the access list.
  ASSERT_EQ(Run({"access", "add", "acc.ess", "John Smith"}).status, 0);
  RunResult result = Run({"access", "add", "ACC.ESS", "Jane Doe"});
  EXPECT_EQ(result.status, 0) << result.err;
  // A single entry shows that the upper-case name reached the existing file and did not create a
  // second one beside it.
  EXPECT_THAT(Entries(), ElementsAre("acc.ess"));
  EXPECT_EQ(Run({"access", "list", "Acc.Ess"}).out, "John Smith\nJane Doe\n");
}

TEST_F(AccessTest, NeitherListNorLogShowsThePassNames) {
  ASSERT_EQ(Run({"passnames", "PASS.WRD", "Topsecret", "Hunterx"}).status, 0);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"access", "list", "PASS.WRD"},
        std::vector<std::string>{"log", "pass.wrd"}}) {
    const RunResult result = Run(command);
    EXPECT_EQ(result.status, 1) << command[0];
    EXPECT_THAT(result.out + result.err, ::testing::Not(HasSubstr("Topsecret")));
    EXPECT_THAT(result.err, HasSubstr("secrets"));
  }
  // The leading hyphen makes the pass name look like an option. The error must not repeat the
  // argument, since that would put the secret on the screen.
  const RunResult mistyped = Run({"passnames", "PASS.WRD", "-Topsecret", "Hunterx"});
  EXPECT_EQ(mistyped.status, 2);
  EXPECT_THAT(mistyped.out + mistyped.err, ::testing::Not(HasSubstr("Topsecret")));
}

}  // namespace quillbex::admin::testing
