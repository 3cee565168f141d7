#include "logon/door_report.h"

#include <gtest/gtest.h>

namespace quillbex::logon {
namespace {

// A typed name near the pass-names: one of its words is a pass-name, or a word of one,
// whatever the case. Names that only share letters with them are not.
TEST(DoorReport, ANameIsNearThePassNamesWhenOneOfItsWordsIsOne) {
  struct Case {
    PassNames pass_names;
    const char* first;
    const char* last;
    bool near;
  };
  const PassNames alpha_omega{"Alpha", "Omega"};
  for (const Case& c : {
           Case{alpha_omega, "alpha", "omega", true},
           Case{alpha_omega, "Omega", "Alpha", true},
           Case{alpha_omega, "ALPHA", "Smith", true},
           Case{alpha_omega, "John", "oMeGa", true},
           Case{alpha_omega, "John", "Van Omega", true},
           Case{PassNames{"Mary Ann", "Lee"}, "Ann", "Smith", true},
           Case{PassNames{"Mary Ann", "Lee"}, "Mary Ann", "Jones", true},
           Case{alpha_omega, "Alphabet", "Omegas", false},
           Case{alpha_omega, "John", "Smith", false},
           Case{PassNames{}, "John", "Smith", false},
           Case{PassNames{" ", ""}, "John", "Smith", false},
       }) {
    SCOPED_TRACE(std::string(c.first) + " " + c.last);
    EXPECT_EQ(NearPassNames(c.first, c.last, c.pass_names), c.near);
  }
}

}  // namespace
}  // namespace quillbex::logon
