// Writes COUNT name keys ("First Last", letters only, as the name prompts accept them), one per
// line, to standard output: a stand-in for a large organisation's access list. The names are
// the same on every run, and no two are alike for COUNT up to 1,000,000.
//
// Usage: quillbex_make_names COUNT

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The remainder of a pick divided by this array's size chooses the entry, so the entries must
// differ from one another. The declared size must match the list: a shorter list still compiles
// and leaves empty views at the end, which would give names that start with a blank.
constexpr std::array<std::string_view, 100> kFirstNames = {
    "James",   "Mary",      "John",     "Patricia",  "Robert",  "Jennifer", "Michael",   "Linda",
    "William", "Barbara",   "David",    "Susan",     "Richard", "Jessica",  "Joseph",    "Sarah",
    "Thomas",  "Karen",     "Charles",  "Nancy",     "Daniel",  "Lisa",     "Matthew",   "Betty",
    "Anthony", "Margaret",  "Mark",     "Sandra",    "Donald",  "Ashley",   "Steven",    "Dorothy",
    "Paul",    "Kimberly",  "Andrew",   "Emily",     "Joshua",  "Donna",    "Kenneth",   "Michelle",
    "Kevin",   "Carol",     "Brian",    "Amanda",    "George",  "Melissa",  "Edward",    "Deborah",
    "Ronald",  "Stephanie", "Timothy",  "Rebecca",   "Jason",   "Laura",    "Jeffrey",   "Sharon",
    "Ryan",    "Cynthia",   "Jacob",    "Kathleen",  "Gary",    "Amy",      "Nicholas",  "Shirley",
    "Eric",    "Angela",    "Jonathan", "Helen",     "Stephen", "Anna",     "Larry",     "Brenda",
    "Justin",  "Pamela",    "Scott",    "Nicole",    "Brandon", "Emma",     "Benjamin",  "Samantha",
    "Samuel",  "Katherine", "Gregory",  "Christine", "Frank",   "Debra",    "Alexander", "Rachel",
    "Raymond", "Catherine", "Patrick",  "Carolyn",   "Jack",    "Janet",    "Dennis",    "Ruth",
    "Jerry",   "Maria",     "Tyler",    "Heather"};

// Some stems are cut short so that an ending completes them: "Hamil" with "ton", "McDon" with
// "ald". A repeated stem such as "Peters" does no harm, because Surnames() keeps one copy of each
// spelling, but it adds no new names.
constexpr std::array<std::string_view, 250> kSurnameStems = {
    "Smith",    "Johns",    "Williams", "Brown",    "Jones",    "Garcia",   "Miller",   "Davis",
    "Rodrig",   "Martin",   "Hernand",  "Lopez",    "Gonzal",   "Wilson",   "Anders",   "Thomas",
    "Taylor",   "Moore",    "Jackson",  "Lee",      "Perez",    "Thomps",   "White",    "Harris",
    "Sanch",    "Clark",    "Ramir",    "Lewis",    "Robins",   "Walker",   "Young",    "Allen",
    "King",     "Wright",   "Scott",    "Torres",   "Nguyen",   "Hill",     "Flores",   "Green",
    "Adams",    "Nelson",   "Baker",    "Hall",     "Rivera",   "Campbell", "Mitchell", "Carter",
    "Roberts",  "Gomez",    "Phillips", "Evans",    "Turner",   "Diaz",     "Parker",   "Cruz",
    "Edwards",  "Collins",  "Reyes",    "Stewart",  "Morris",   "Morales",  "Murphy",   "Cook",
    "Rogers",   "Guti",     "Ortiz",    "Morgan",   "Cooper",   "Peters",   "Bailey",   "Reed",
    "Kelly",    "Howard",   "Ramos",    "Kim",      "Cox",      "Ward",     "Richard",  "Watson",
    "Brooks",   "Chavez",   "Wood",     "James",    "Bennett",  "Gray",     "Mendoza",  "Ruiz",
    "Hughes",   "Price",    "Alvarez",  "Castill",  "Sanders",  "Patel",    "Myers",    "Long",
    "Ross",     "Foster",   "Jimenez",  "Powell",   "Jenkins",  "Perry",    "Russell",  "Sullivan",
    "Bell",     "Coleman",  "Butler",   "Hender",   "Barnes",   "Gonz",     "Fisher",   "Vasquez",
    "Simmons",  "Romero",   "Jordan",   "Patter",   "Alexand",  "Hamil",    "Graham",   "Reynolds",
    "Griffin",  "Wallace",  "Moreno",   "West",     "Cole",     "Hayes",    "Bryant",   "Herrera",
    "Gibson",   "Ellis",    "Tran",     "Medina",   "Aguilar",  "Stevens",  "Murray",   "Ford",
    "Castro",   "Marshall", "Owens",    "Harrison", "Fernand",  "McDon",    "Woods",    "Wash",
    "Kennedy",  "Wells",    "Vargas",   "Henry",    "Chen",     "Freeman",  "Webb",     "Tucker",
    "Guzman",   "Burns",    "Crawford", "Olson",    "Simpson",  "Porter",   "Hunter",   "Gordon",
    "Mendez",   "Silva",    "Shaw",     "Snyder",   "Mason",    "Dixon",    "Munoz",    "Hunt",
    "Hicks",    "Holmes",   "Palmer",   "Wagner",   "Black",    "Robert",   "Boyd",     "Rose",
    "Stone",    "Salazar",  "Fox",      "Warren",   "Mills",    "Meyer",    "Rice",     "Schmidt",
    "Garza",    "Daniels",  "Ferguson", "Nichols",  "Stephens", "Soto",     "Weaver",   "Ryan",
    "Gardner",  "Payne",    "Grant",    "Dunn",     "Kelley",   "Spencer",  "Hawkins",  "Arnold",
    "Pierce",   "Vazquez",  "Hansen",   "Peters",   "Santos",   "Hart",     "Bradley",  "Knight",
    "Elliott",  "Cunning",  "Duncan",   "Arm",      "Hudson",   "Carroll",  "Lane",     "Riley",
    "Andrews",  "Alvarado", "Ray",      "Delgado",  "Berry",    "Perkins",  "Hoffman",  "Johnston",
    "Matthews", "Pena",     "Richards", "Contrer",  "Willis",   "Carpent",  "Lawrence", "Sandov",
    "Guerrero", "George",   "Chapman",  "Rios",     "Estrada",  "Ortega",   "Watkins",  "Greene",
    "Nunez",    "Wheeler",  "Valdez",   "Harper",   "Burke",    "Larson",   "Santiago", "Maldon",
    "Morrison", "Franklin"};

// The empty ending lets a stem stand as a surname by itself. With 250 stems and 44 endings there
// are at most 11,000 spellings, fewer once the duplicates are dropped.
constexpr std::array<std::string_view, 44> kSurnameEndings = {
    "",     "son",   "er",    "ton",   "ley",  "man",  "ford", "wood",   "field", "s",     "ing",
    "well", "worth", "by",    "dale",  "more", "land", "ham",  "stone",  "wall",  "ez",    "ini",
    "ova",  "sen",   "berg",  "stein", "ski",  "ov",   "o",    "a",      "ard",   "ick",   "ett",
    "ell",  "ald",   "ridge", "ey",    "ly",   "ow",   "all",  "ington", "wick",  "combe", "hurst"};

// Every stem with every ending, each surname once (a stem and an ending can spell another stem).
std::vector<std::string> Surnames() {
  // The set drops repeats, such as "Robert" with "s" against "Roberts" with the empty ending.
  // Without that, two different picks in main could write the same name.
  std::set<std::string> names;
  for (const std::string_view stem : kSurnameStems) {
    // The stem is copied into a string first because two string views cannot be joined with +.
    for (const std::string_view ending : kSurnameEndings) names.insert(std::string(stem) += ending);
  }
  // The set hands its names over in sorted order, so an index means the same surname on every run.
  // Adding or removing a stem or an ending shifts the indexes and changes the whole output.
  return {names.begin(), names.end()};
}

}  // namespace

// Exits with 2 for a wrong argument count or a COUNT out of range, 1 when the final flush fails,
// and 0 otherwise.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quillbex_make_names COUNT\n");
    return 2;
  }
  const std::vector<std::string> surnames = Surnames();
  // The limit follows from the surnames left after duplicates are dropped, so it moves with the
  // tables. It cannot exceed 100 * 11,000 = 1,100,000.
  const uint64_t combinations = kFirstNames.size() * surnames.size();
  const long long count = std::atoll(argv[1]);
  // Beyond this limit the walk below would come round to picks it has already used and repeat
  // names.
  if (count < 0 || static_cast<uint64_t>(count) > combinations) {
    std::fprintf(stderr, "quillbex_make_names: COUNT is 0 to %llu\n",
                 static_cast<unsigned long long>(combinations));
    return 2;
  }
  // A step prime to the number of combinations visits each once, in a shuffled order.
  uint64_t step = 7919;
  while (std::gcd(step, combinations) != 1) step += 2;
  // One string serves all the lines, so its storage is reused instead of being allocated for each
  // name.
  std::string line;
  for (uint64_t i = 0; i < static_cast<uint64_t>(count); ++i) {
    // Adding 4243 only moves the starting point; the picks stay distinct. The first pick is 4243,
    // which is first name 43 ("Amanda") and surname 42, counting from 0. With a step of 7919 the
    // second is 12162, "Nicholas" and surname 121. The product can pass 32 bits, hence the 64-bit
    // arithmetic.
    const uint64_t pick = (i * step + 4243) % combinations;
    line = kFirstNames[pick % kFirstNames.size()];
    line += ' ';
    // Remainder and quotient together identify one pick, so distinct picks give distinct pairs. As
    // pick is below the number of combinations, the quotient stays inside the surname list.
    line += surnames[pick / kFirstNames.size()];
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
  }
  // The last lines may still sit in the stdio buffer, so the flush comes before the exit status is
  // chosen.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
