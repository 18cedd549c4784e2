// Demo bank generator: writes SQL for the central database `bpr` to stdout.
//
//   gen [--today YYYY-MM-DD | --now "YYYY-MM-DD HH:MM:SS"] [--scale N | --bank]
//
// Scale 1 is the demo: nine branches, four products, ~400 customers, ~700 accounts and three
// months of transactions (~18,000 rows) up to --today. Customers, accounts and transactions
// grow linearly with --scale. The output depends only on the arguments (fixed-seed PRNG) and,
// for a bank made today, on the hour: no row is timed after the moment the bank is made, since
// a month-end writes at the server's "now" and every later row would break a balance chain. It
// expects an empty database loaded with schema.sql.
//
// Build: g++ -std=c++17 -O2 -o gen gen.cpp

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- random numbers

struct Rng {
    // The whole generator draws from this one state, so every call changes all later draws; the
    // demo stays the same only while calls keep their order.
    uint64_t state;
    explicit Rng(uint64_t seed) : state(seed) {}
    // Each call moves the state on by a fixed step and mixes the result. The same seed always
    // gives the same sequence.
    uint64_t next() { // splitmix64
        uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [lo, hi].
    int64_t range(int64_t lo, int64_t hi) {
        // Works for any lo <= hi: the width hi - lo + 1 becomes unsigned, and the modulo maps the
        // 64 random bits into it. For example, range(8, 14) takes next() % 7 and adds 8.
        return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
    }
    // Keeps the top 53 bits and scales them by 2^-53. The result lies in [0, 1) and never reaches
    // 1.
    double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
    bool chance(double p) { return unit() < p; }
    template <typename T> const T& pick(const std::vector<T>& v) {
        // The vector must not be empty: range(0, -1) would take a modulo by zero.
        return v[static_cast<size_t>(range(0, static_cast<int64_t>(v.size()) - 1))];
    }
};

// ---------------------------------------------------------------- dates

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int y, int m, int d) {
    // The year is counted from March, so a leap day is the last day of its year. January and
    // February belong to the year before.
    y -= m <= 2;
    // A 400-year era has exactly 146097 days. The subtraction before dividing rounds down for
    // negative years as well.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year from March 1. For example, 1 March gives (153*0+2)/5 = 0, and 1 January
    // gives (153*10+2)/5 = 306.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Worked example: 1970-01-01 gives y = 1969, era 4, yoe 369, doy 306, doe 135080. Then
    // 4*146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // This does the steps of daysFromCivil in reverse. Day 0 becomes 0000-03-01 of the March-based
    // calendar, so whole eras can be taken off.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Year of the era. The three terms remove the leap days, so a date in the last year of an era
    // still divides to at most 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // Moves January and February back into the calendar year that began in January.
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

int weekday(int64_t day) {
    // Day 0 was a Thursday, so adding 4 makes Sunday come out as 0 and Saturday as 6.
    return static_cast<int>((day + 4) % 7);
} // 0 = Sunday
bool isWorkday(int64_t day) {
    // Saturday and Sunday are the only days off; holidays are not known here.
    return weekday(day) != 0 && weekday(day) != 6;
}

int64_t lastDayOfMonth(int64_t day) {
    int y, m, d;
    civilFromDays(day, y, m, d);
    // One day before the first of the next month, so leap years need no special case. For example,
    // a day in February 2024 gives 2024-03-01 minus 1, which is 29 February.
    return (m == 12 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, m + 1, 1)) - 1;
}

// A moment is seconds since 1970-01-01 00:00 (no time zone: the columns are DATETIME).
int64_t moment(int64_t day, int h, int mi, int s) {
    // Adds no offset: the text written later is the same wall-clock time as the numbers passed in.
    return day * 86400 + h * 3600 + mi * 60 + s;
}

std::string dateText(int64_t day) {
    int y, m, d;
    civilFromDays(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
}

std::string momentText(int64_t t) {
    // Splits the moment into its day and the seconds of that day. The seconds are then written as
    // hours, minutes and seconds.
    const int64_t day = t / 86400;
    const int64_t s = t % 86400;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s %02d:%02d:%02d", dateText(day).c_str(),
                  static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                  static_cast<int>(s % 60));
    return buf;
}

// ---------------------------------------------------------------- SQL text

std::string quoted(const std::string& s) {
    // Makes a SQL string literal. A quote is doubled and a backslash is doubled, so a name such as
    // MA'RUF is written as 'MA''RUF'.
    std::string out = "'";
    for (char c : s) {
        if (c == '\'')
            out += "''";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out + "'";
}

// A product's rate such as "4.5", read the same whatever the locale.
double rateOf(const char* text) {
    double rate = 0;
    // When the text cannot be read, rate stays 0. Then that product gets no interest at month-end.
    std::from_chars(text, text + std::strlen(text), rate);
    return rate;
}

std::string num(int64_t v) {
    return std::to_string(v);
}

// Writes multi-row INSERTs of about 1000 rows and commits every few batches, so that a big
// scale loads quickly without one huge transaction.
class Inserter {
  public:
    // A table's rows are emitted as INSERT statements that each start with this head.
    Inserter(const std::string& table, const std::string& columns)
        : head_("INSERT INTO " + table + " (" + columns + ") VALUES\n") {}
    ~Inserter() { finish(); }

    // The first row of a batch starts the buffer with the head. Later rows are joined by a comma.
    void row(const std::string& values) {
        if (rows_ == 0)
            buf_ = head_;
        else
            buf_ += ",\n";
        buf_ += "(" + values + ")";
        // When a batch reaches 1000 rows it is written at once, so the buffer never holds more
        // than one statement.
        if (++rows_ == kRowsPerInsert)
            flush();
    }
    void finish() {
        // The destructor calls this, so closing an Inserter's scope writes its last partial batch.
        // It also commits if any batch was written.
        flush();
        if (batches_ > 0)
            std::fputs("COMMIT;\n", stdout);
        batches_ = 0;
    }

  private:
    static constexpr int kRowsPerInsert = 1000;
    static constexpr int kInsertsPerCommit = 50;

    // An empty batch writes nothing, so calling finish twice, or finishing with no rows, adds no
    // empty INSERT.
    void flush() {
        if (rows_ == 0)
            return;
        buf_ += ";\n";
        std::fwrite(buf_.data(), 1, buf_.size(), stdout);
        rows_ = 0;
        // A COMMIT follows every 50th INSERT, which is about 50,000 rows. The script sets
        // autocommit to 0, so these lines end its transactions.
        if (++batches_ % kInsertsPerCommit == 0)
            std::fputs("COMMIT;\n", stdout);
    }

    std::string head_;
    std::string buf_;
    int rows_ = 0;
    int batches_ = 0;
};

// ---------------------------------------------------------------- the bank's fixed data

struct Branch {
    std::string code;
    std::string name;
    std::vector<std::string> kecamatan;
    std::string kodepos;
    // Relative weight used by weightedIndex. With the nine weights summing to 100, the first
    // branch draws about a fifth of the customers.
    int weight; // share of the customers
};

const std::vector<Branch> kBranches = {
    {"101", "Kantor Pusat Cibadak", {"Cibadak", "Nagrak", "Cicantayan"}, "43351", 20},
    {"201", "Cabang Sukaraja", {"Sukaraja", "Kebonpedes", "Sukalarang"}, "43192", 10},
    {"301", "Cabang Cisaat", {"Cisaat", "Kadudampit", "Gunungguruh"}, "43152", 10},
    {"401", "Cabang Parungkuda", {"Parungkuda", "Bojonggenteng", "Kalapanunggal"}, "43357", 10},
    {"501", "Cabang Cicurug", {"Cicurug", "Cidahu", "Parakansalak"}, "43359", 10},
    {"601", "Cabang Jampang Kulon", {"Jampang Kulon", "Kalibunder", "Cimanggu"}, "43178", 10},
    {"701", "Cabang Palabuhanratu", {"Palabuhanratu", "Simpenan", "Cikakak"}, "43364", 10},
    {"801", "Cabang Cikembar", {"Cikembar", "Warungkiara", "Bantargadung"}, "43157", 10},
    {"901", "Cabang Sagaranten", {"Sagaranten", "Curugkembar", "Cidolog"}, "43181", 10},
};

struct Product {
    std::string id;
    std::string digits; // second part of the account number
    std::string name;
    std::string description;
    // Kept as text so the same digits go into protab unchanged. The interest is computed from it
    // with rateOf.
    const char* rate; // percent a year
    int64_t adm;
    std::string method;
    int64_t minimalBunga;
    std::string rekbb;
    std::string ledgerName; // name of rekbb in the chart of accounts
    int64_t minOpening;
    int weight;
};

const std::vector<Product> kProducts = {
    {"TABUNGANKU", "01", "TabunganKu", "Tabungan perorangan tanpa biaya administrasi", "2.0000", 0,
     "STP", 1000000, "201.01.01", "Tabungan TabunganKu", 20000, 30},
    {"SIMPEDES", "02", "Simpanan Pedesaan", "Tabungan masyarakat desa, bunga harian", "3.0000",
     5000, "HARIAN", 100000, "201.01.02", "Tabungan Simpedes", 25000, 40},
    {"TAB-PLUS", "03", "Tabungan Plus", "Tabungan dengan bunga berjenjang", "4.5000", 10000,
     "HARIAN", 1000000, "201.01.03", "Tabungan Plus", 500000, 15},
    {"PELAJAR", "04", "Tabungan Pelajar", "Tabungan siswa sekolah", "1.5000", 0, "STP", 100000,
     "201.01.04", "Tabungan Pelajar", 10000, 15},
};

const char* const kRekBunga = "501.02";
const char* const kRekAdm = "401.05";
const char* const kRekPajak = "203.02";

struct Staff {
    std::string id, password, bagian, konsolidasi, name;
};

// Sandi and source of funds of the transactions, as written to trantab.
const char* const kSandi[] = {"01", "02", "31", "41", "51"};
// These names are positions in kSandi and must stay in the same order.
enum Sandi { SETOR, TARIK, BUNGA, ADM, PAJAK };
const char* const kSumber[] = {"TUNAI", "TRANSFER", "PINDAHBUKU", "Proses Akhir Bulan"};
// These names are positions in kSumber. AKHIR_BULAN marks month-end rows.
enum Sumber { TUNAI, TRANSFER, PINDAHBUKU, AKHIR_BULAN };

const std::vector<std::string> kMaleNames = {
    "AGUS",    "BUDI",   "DEDI",  "EKO",    "HENDRA",    "IWAN",  "JOKO",  "ASEP",   "UJANG",
    "DADANG",  "YUSUF",  "RUDI",  "SLAMET", "BAMBANG",   "HERU",  "WAHYU", "RAHMAT", "AHMAD",
    "MUHAMAD", "DODI",   "CECEP", "ADE",    "TEGUH",     "FAJAR", "RIZKY", "ARIF",   "ANDI",
    "DEDEN",   "ENJANG", "IMAN",  "MA'RUF", "SUPRIYADI", "ENCEP", "KOMAR", "NANA",   "OMAN"};
const std::vector<std::string> kFemaleNames = {
    "SITI",  "SRI",    "DEWI",  "RINA",     "YUNI",  "EUIS",  "NENENG", "AI",    "TUTI",
    "NUR",   "LILIS",  "WATI",  "RATNA",    "DIAN",  "FITRI", "ANI",    "IDA",   "YANTI",
    "RINI",  "NINING", "ENTIN", "IMAS",     "POPON", "ENENG", "NIA",    "PUTRI", "AYU",
    "INDAH", "WULAN",  "RIKA",  "NUR'AINI", "ELAH",  "OOM",   "TITIN"};
const std::vector<std::string> kMaleFamily = {
    "SURYANA",   "HIDAYAT",  "RAHMAN",   "SAPUTRA",    "PERMANA",  "GUNAWAN",
    "KURNIAWAN", "SETIAWAN", "NUGRAHA",  "FIRMANSYAH", "HERMAWAN", "SUPRIATNA",
    "SUTISNA",   "WIJAYA",   "SANTOSO",  "PRASETYO",   "KUSNADI",  "MULYADI",
    "SOPANDI",   "RUHIYAT",  "SUHENDAR", "MAULANA"};
const std::vector<std::string> kFemaleFamily = {"SUSANTI",  "LESTARI",    "RAHAYU",    "WULANDARI",
                                                "MARYATI",  "KOMALASARI", "NURHAYATI", "HANDAYANI",
                                                "SULASTRI", "HASANAH",    "KURNIASIH", "NURJANAH",
                                                "FAUZIAH",  "AMELIA",     "PERTIWI",   "RAHMAWATI"};
const std::vector<std::string> kStreets = {
    "Raya Sukabumi", "Siliwangi", "Suryakencana", "Pasundan",   "Ahmad Yani",    "Merdeka",
    "Pelabuhan II",  "Veteran",   "Bhayangkara",  "Cipanengah", "Sudirman",      "Otista",
    "Pramuka",       "Cemerlang", "Pasar Baru",   "Kaum",       "Babakan Sirna", "Cikidang"};
const std::vector<std::string> kKampung = {
    "Kp. Cibolang",  "Kp. Pasirhalang", "Kp. Sukamanah", "Kp. Cijambe",     "Kp. Babakan",
    "Kp. Neglasari", "Kp. Cimenteng",   "Kp. Pangkalan", "Kp. Sindangsari", "Kp. Cipeundeuy"};
const std::vector<std::string> kDesa = {"Desa Sukamaju",  "Desa Karangtengah", "Desa Cikiray",
                                        "Desa Girijaya",  "Desa Mekarjaya",    "Desa Sukasari",
                                        "Desa Tenjojaya", "Desa Pamuruyan",    "Desa Warnajati"};
const std::vector<std::string> kJobs = {
    "PETANI",          "PEDAGANG",         "WIRASWASTA", "PNS",     "GURU",  "BURUH",
    "KARYAWAN SWASTA", "IBU RUMAH TANGGA", "PELAJAR",    "NELAYAN", "SOPIR", "PENSIUNAN"};
const std::vector<std::string> kFundSources = {"Gaji",    "Hasil Usaha",      "Hasil Pertanian",
                                               "Warisan", "Tabungan Pribadi", "Lainnya"};
const std::vector<std::string> kBlockReasons = {"JAMINAN", "SITA", "PERMINTAAN", "AGUNAN KRD"};
const std::vector<std::string> kMemos = {"Nasabah prioritas", "Alamat surat ke kantor",
                                         "Buku tabungan diganti, hilang",
                                         "Kuasa: suami/istri nasabah"};

// ---------------------------------------------------------------- generated data

struct Customer {
    std::string id, name, address, kecamatan, pengenal, noPengenal, sex, mother;
    int branch;
    std::string golongan, job, salut, maritalStatus, phone;
    int64_t birthDay;
};

struct Account {
    std::string rekening;
    int branch, product, customer;
    int64_t opened;       // day
    int64_t openedAt = 0; // moment of the opening deposit
    int64_t closed = -1;  // day, or -1
    int64_t opening;      // SetoranAwal
    std::string fundSource;
    bool blocked = false;
    std::string blockReason;
    int64_t blockAmount = 0;
    std::string memo;
    int64_t balance = 0;
};

// One trantab row; small fields are indexes so that two million rows fit easily.
struct Tx {
    int64_t time;
    int account;
    int8_t branch; // booking branch
    int8_t sandi;  // index into kSandi
    int8_t sumber; // index into kSumber
    int8_t teller; // index into staff
    // Values 0 and up index the staff vector. This fits in int8 because there are eleven staff
    // members.
    int8_t otor;   // -1: none (NULL), -2: "BELUM", else index into staff
    int64_t debet, kredit, saldo;
};

int64_t roundTo(int64_t v, int64_t unit) {
    // Rounds half up for amounts that are not negative. For example, roundTo(12499, 1000) is 12000
    // and roundTo(12500, 1000) is 13000.
    return (v + unit / 2) / unit * unit;
}

// A balance between 50,000 and 50,000,000, most of them in the lower decades.
int64_t ordinaryBalance(Rng& rng) {
    // The draw is uniform in the logarithm, so each tenfold band (50k–500k, 500k–5M, 5M–50M) gets
    // about a third of the balances.
    const double lo = std::log(50000.0), hi = std::log(50000000.0);
    return roundTo(static_cast<int64_t>(std::exp(lo + (hi - lo) * rng.unit())), 1000);
}

int weightedIndex(Rng& rng, const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights)
        total += w;
    // r falls in [0, total). The loop takes off each weight until r falls inside one. With product
    // weights 30, 40, 15 and 15, an r of 45 gives index 1.
    int r = static_cast<int>(rng.range(0, total - 1));
    for (size_t i = 0; i < weights.size(); ++i) {
        if (r < weights[i])
            return static_cast<int>(i);
        r -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
}

// A working day in [from, to], or -1 when the range has none.
int64_t randomWorkday(Rng& rng, int64_t from, int64_t to) {
    if (from > to)
        return -1;
    // Searches forward from a random day to the end of the range, then backward to its start. So
    // -1 comes only when the whole range has no weekday.
    const int64_t d = rng.range(from, to);
    for (int64_t x = d; x <= to; ++x)
        if (isWorkday(x))
            return x;
    for (int64_t x = d; x >= from; --x)
        if (isWorkday(x))
            return x;
    return -1;
}

// A moment of the bank as it is written: today's rows, made for an office day that ends at
// 16:00, move into the part of today that has passed, in their order.
int64_t beforeNow(int64_t t, int64_t now) {
    // Midnight at the start of now's day.
    const int64_t dayStart = now / 86400 * 86400;
    const int64_t officeDay = 16 * 3600;
    // Rows before today, and every row when now is already past 16:00, only need clamping to now.
    if (t < dayStart || now - dayStart >= officeDay)
        return std::min(t, now);
    // Scales today's office hours into the time that has passed. For example, with now at 12:00, a
    // row at 14:00 moves to 14h × 12/16 = 10:30, and the order of rows is kept.
    return std::min(dayStart + (t - dayStart) * (now - dayStart) / officeDay, now);
}

int64_t officeMoment(Rng& rng, int64_t day) {
    // A time between 08:00:00 and 14:59:59. This leaves 15:xx for the extra rows of today and
    // 16:00 for month-end.
    return moment(day, static_cast<int>(rng.range(8, 14)), static_cast<int>(rng.range(0, 59)),
                  static_cast<int>(rng.range(0, 59)));
}

struct Options {
    int64_t today;
    // The generated moments are clamped to this value by beforeNow when they are written.
    int64_t now; // no moment of the bank lies after it
    int scale = 1;
    // The bank's size; --scale multiplies the demo's, --bank is a large BPR.
    int customers = 400;
    int accounts = 700;
    int maxTellerRows = 36;   // teller transactions per account in the window: 2 to this
    double todayShare = 0.10; // accounts with a transaction today
};

bool parseDate(const char* s, int64_t& day) {
    int y, m, d;
    // Checks only that the month is 1–12 and the day is 1–31. A trailing part after the day is
    // ignored.
    if (std::sscanf(s, "%4d-%2d-%2d", &y, &m, &d) != 3 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    day = daysFromCivil(y, m, d);
    return true;
}

Options parseArgs(int argc, char** argv) {
    Options o;
    // The local clock gives both the default today and realNow. These are the limits a bank cannot
    // lie beyond.
    const std::time_t now = std::time(nullptr);
    const std::tm* lt = std::localtime(&now);
    o.today = daysFromCivil(lt->tm_year + 1900, lt->tm_mon + 1, lt->tm_mday);
    const int64_t realNow = moment(o.today, lt->tm_hour, lt->tm_min, lt->tm_sec);
    o.now = realNow;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--today" && i + 1 < argc) {
            // Options are read left to right, so a later --today or --now replaces an earlier one.
            if (!parseDate(argv[++i], o.today)) {
                std::fprintf(stderr, "gen: --today wants YYYY-MM-DD\n");
                std::exit(2);
            }
            // A day gone by is whole; today has passed up to now.
            o.now = std::min(moment(o.today + 1, 0, 0, 0), realNow);
        } else if (a == "--now" && i + 1 < argc) {
            int y, m, d, h, mi, sec;
            if (std::sscanf(argv[++i], "%4d-%2d-%2d %2d:%2d:%2d", &y, &m, &d, &h, &mi, &sec) != 6 ||
                m < 1 || m > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || sec > 59) {
                std::fprintf(stderr, "gen: --now wants \"YYYY-MM-DD HH:MM:SS\"\n");
                std::exit(2);
            }
            o.today = daysFromCivil(y, m, d);
            o.now = moment(o.today, h, mi, sec);
        } else if (a == "--scale" && i + 1 < argc) {
            // --scale and --bank both set the customer and account counts, so the later one wins
            // for those. The teller-row cap and the share of today's rows stay as --bank left
            // them.
            o.scale = std::atoi(argv[++i]);
            if (o.scale < 1) {
                std::fprintf(stderr, "gen: --scale wants a whole number >= 1\n");
                std::exit(2);
            }
            o.customers = 400 * o.scale;
            o.accounts = 700 * o.scale;
        } else if (a == "--bank") {
            // 60,000 customers, 100,000 accounts, about 2,000,000 transactions, 20,000 today.
            o.customers = 60000;
            // Not a multiple of the demo size: per700 later becomes 100000/700 = 142.
            o.accounts = 100000;
            o.maxTellerRows = 26;
            o.todayShare = 0.20;
        } else {
            std::fprintf(stderr, "usage: gen [--today YYYY-MM-DD | --now \"YYYY-MM-DD HH:MM:SS\"] "
                                 "[--scale N | --bank]\n");
            std::exit(2);
        }
    }
    // Rejects a --now later than the clock, and a --today later than the real day. In that case
    // now is still realNow, whose day is earlier than today.
    if (o.now > realNow || o.today > o.now / 86400) {
        std::fprintf(stderr, "gen: the bank would lie in the future, and a bank's rows never do\n");
        std::exit(2);
    }
    return o;
}

} // namespace

int main(int argc, char** argv) {
    const Options opt = parseArgs(argc, argv);
    const int64_t today = opt.today;
    // The window is 91 days, about three months. Teller rows and month-ends are generated inside
    // it.
    const int64_t windowStart = today - 91;
    // The seed is a fixed constant, so two runs with the same arguments and hour print the same
    // SQL.
    Rng rng(0x5441424E47414EULL); // fixed: the demo is the same on every machine

    // setvbuf must come before any output on stdout. The buffer is static so it is still alive at
    // the last write.
    static char outbuf[1 << 20];
    std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

    // -- staff: a teller per branch, the head of the savings department, one credit officer
    std::vector<Staff> staff;
    const std::vector<std::string> tellerNames = {
        "Rina Marlina",  "Dadan Ramdani", "Euis Komariah",  "Yayan Sofyan",  "Lina Herlina",
        "Asep Saepudin", "Nenden Rosita", "Iwan Kurniawan", "Tini Suhartini"};
    // Tellers are pushed in branch order, so staff index b is branch b's teller. Tx.teller and
    // authorizer rely on this.
    for (size_t b = 0; b < kBranches.size(); ++b)
        staff.push_back({"TL" + kBranches[b].code, "kasir" + kBranches[b].code, "TABUNGAN", "TIDAK",
                         tellerNames[b]});
    // Index of the department head, which is 9 with nine branches.
    const int kabag = static_cast<int>(staff.size());
    staff.push_back({"KABAG", "kabag123", "TABUNGAN", "YA", "Hj. Nining Suryaningsih"});
    staff.push_back({"KR101", "kredit101", "KREDIT", "TIDAK", "Ujang Supriatna"});

    std::puts("-- Demo bank of BPR KORVENA, generated; load into an empty database.");
    std::puts("SET NAMES utf8mb4;");
    // With autocommit off, the Inserters' COMMIT lines and the final COMMIT decide what becomes
    // durable.
    std::puts("SET autocommit=0;");
    std::puts("SET unique_checks=0;");
    std::printf("-- today %s, %d customers, %d accounts\n", dateText(today).c_str(), opt.customers,
                opt.accounts);

    {
        Inserter ins("petugas", "petugasid, password, bagian, konsolidasi, nama");
        for (const Staff& s : staff)
            ins.row(quoted(s.id) + "," + quoted(s.password) + "," + quoted(s.bagian) + "," +
                    quoted(s.konsolidasi) + "," + quoted(s.name));
    }

    // -- chart of accounts, cash per branch, inter-office accounts per ordered pair
    {
        Inserter ins("perkiraan", "kode, perkiraan");
        for (const Branch& b : kBranches)
            ins.row(quoted("101.01." + b.code) + "," + quoted("Kas " + b.name));
        for (const Product& p : kProducts)
            ins.row(quoted(p.rekbb) + "," + quoted(p.ledgerName));
        ins.row(quoted(kRekPajak) + "," + quoted("Hutang Pajak Bunga Tabungan"));
        ins.row(quoted(kRekAdm) + "," + quoted("Pendapatan Administrasi Tabungan"));
        ins.row(quoted(kRekBunga) + "," + quoted("Biaya Bunga Tabungan"));
        // An inter-office asset (108) and liability (208) account for each ordered pair of
        // distinct branches: 9 × 8 pairs, two rows each.
        for (const Branch& a : kBranches)
            for (const Branch& b : kBranches) {
                if (a.code == b.code)
                    continue;
                ins.row(quoted("108." + a.code + "." + b.code) + "," +
                        quoted("Antar Kantor Aktiva " + a.code + " - " + b.code));
                ins.row(quoted("208." + a.code + "." + b.code) + "," +
                        quoted("Antar Kantor Pasiva " + a.code + " - " + b.code));
            }
    }
    {
        Inserter ins("rekkas", "cabang, rekening");
        for (const Branch& b : kBranches)
            ins.row(quoted(b.code) + "," + quoted("101.01." + b.code));
    }
    {
        Inserter ins("refak", "cabang, tujuan, akac, akpc");
        for (const Branch& a : kBranches)
            for (const Branch& b : kBranches)
                if (a.code != b.code)
                    ins.row(quoted(a.code) + "," + quoted(b.code) + "," +
                            quoted("108." + a.code + "." + b.code) + "," +
                            quoted("208." + a.code + "." + b.code));
    }
    {
        Inserter ins("protab", "ProdukID, cabang, NamaProduk, Keterangan, SukuBunga, Adm, "
                               "caraperhitungan, MinimalBunga, rekbb, rekbunga, rekadm, rekpajak");
        for (const Product& p : kProducts)
            ins.row(quoted(p.id) + ",'101'," + quoted(p.name) + "," + quoted(p.description) + "," +
                    p.rate + "," + num(p.adm) + "," + quoted(p.method) + "," + num(p.minimalBunga) +
                    "," + quoted(p.rekbb) + "," + quoted(kRekBunga) + "," + quoted(kRekAdm) + "," +
                    quoted(kRekPajak));
    }

    // -- customers
    std::vector<int> branchWeights;
    for (const Branch& b : kBranches)
        branchWeights.push_back(b.weight);
    std::vector<int> customersPerBranch(kBranches.size(), 0);
    std::vector<Customer> customers;
    const int customerCount = opt.customers;
    for (int i = 0; i < customerCount; ++i) {
        Customer c;
        // Customer ids count within the drawn branch: branch code plus seven digits, such as the
        // first customer of 101 getting 1010000001.
        c.branch = weightedIndex(rng, branchWeights);
        const Branch& br = kBranches[c.branch];
        char id[32];
        std::snprintf(id, sizeof id, "%s%07d", br.code.c_str(), ++customersPerBranch[c.branch]);
        c.id = id;
        const bool male = rng.chance(0.5);
        c.sex = male ? "LAKI-LAKI" : "PEREMPUAN";
        c.salut = male ? "BPK" : "IBU";
        c.name = male ? rng.pick(kMaleNames) : rng.pick(kFemaleNames);
        if (rng.chance(0.3))
            c.name += " " + (male ? rng.pick(kMaleNames) : rng.pick(kFemaleNames));
        c.name += " " + (male ? rng.pick(kMaleFamily) : rng.pick(kFemaleFamily));
        c.mother = rng.pick(kFemaleNames) + " " + rng.pick(kFemaleFamily);
        c.kecamatan = rng.pick(br.kecamatan);
        c.address = "Jl. " + rng.pick(kStreets) + " No. " + num(rng.range(1, 250)) + " RT " +
                    num(rng.range(1, 9)) + "/RW " + num(rng.range(1, 12));
        if (rng.chance(0.4))
            c.address += ", " + rng.pick(kKampung) + ", " + rng.pick(kDesa) + ", Kec. " +
                         c.kecamatan; // the long ones run past 60 characters
        char buf[32];
        if (rng.chance(0.9)) {
            c.pengenal = "KTP";
            std::snprintf(buf, sizeof buf, "3202%02d%06lld%04lld",
                          static_cast<int>(rng.range(1, 47)),
                          static_cast<long long>(rng.range(10000, 711299)),
                          static_cast<long long>(rng.range(1, 9999)));
        } else {
            c.pengenal = "SIM";
            std::snprintf(buf, sizeof buf, "%012lld",
                          static_cast<long long>(rng.range(100000000000LL, 999999999999LL)));
        }
        c.noPengenal = buf;
        c.golongan = rng.chance(0.85) ? "874" : "876";
        c.job = rng.pick(kJobs);
        c.maritalStatus = rng.chance(0.7) ? "KAWIN" : "BELUM KAWIN";
        std::snprintf(buf, sizeof buf, "08%02d%08lld", static_cast<int>(rng.range(11, 99)),
                      static_cast<long long>(rng.range(0, 99999999)));
        c.phone = buf;
        // Ages of 17 to 70 years of 365 days, counted back from today.
        c.birthDay = today - rng.range(17 * 365, 70 * 365);
        customers.push_back(c);
    }
    {
        Inserter ins("pin", "pinid, nama, alamat, kecamatan, pengenal, NoPengenal, Kelamin, "
                            "namaibu, cabang, golongannasabah, tglupdate, exppengenal, hp, "
                            "jenisnasabah, kodepos, tanggallahir, pekerjaan, salut, statuskawin, "
                            "telepon, petugasid");
        for (const Customer& c : customers) {
            const Branch& br = kBranches[c.branch];
            ins.row(quoted(c.id) + "," + quoted(c.name) + "," + quoted(c.address) + "," +
                    quoted(c.kecamatan) + "," + quoted(c.pengenal) + "," + quoted(c.noPengenal) +
                    "," + quoted(c.sex) + "," + quoted(c.mother) + "," + quoted(br.code) + "," +
                    quoted(c.golongan) + "," + quoted(dateText(today - 400) + " 09:00:00") + "," +
                    (c.pengenal == "SIM" ? quoted(dateText(today + 700)) : "NULL") + "," +
                    quoted(c.phone) + ",'PERORANGAN'," + quoted(br.kodepos) + "," +
                    quoted(dateText(c.birthDay)) + "," + quoted(c.job) + "," + quoted(c.salut) +
                    "," + quoted(c.maritalStatus) + ",NULL," + quoted("TL" + br.code));
        }
    }

    // -- accounts: every customer has one, some have two or three, all at their own branch
    std::vector<int> productWeights;
    for (const Product& p : kProducts)
        productWeights.push_back(p.weight);
    const int accountCount = opt.accounts;
    std::vector<int> accountOwners;
    // Each customer owns at least one account. The extra accounts up to the total go to owners
    // drawn at random, with repeats allowed.
    for (int i = 0; i < customerCount; ++i)
        accountOwners.push_back(i);
    while (static_cast<int>(accountOwners.size()) < accountCount)
        accountOwners.push_back(static_cast<int>(rng.range(0, customerCount - 1)));
    // Sorting puts a customer's accounts next to each other and in customer order. Account numbers
    // therefore follow the customer ids within a branch.
    std::sort(accountOwners.begin(), accountOwners.end());

    std::vector<int> accountsPerBranch(kBranches.size(), 0);
    std::vector<Account> accounts;
    for (int owner : accountOwners) {
        Account a;
        a.customer = owner;
        a.branch = customers[owner].branch;
        a.product = weightedIndex(rng, productWeights);
        char no[40];
        // The number is branch code, product digits and a six-digit counter per branch. For
        // example, 101.02.000001, with the counter shared across products.
        std::snprintf(no, sizeof no, "%s.%s.%06d", kBranches[a.branch].code.c_str(),
                      kProducts[a.product].digits.c_str(), ++accountsPerBranch[a.branch]);
        a.rekening = no;
        // The opening deposit is the product's minimum plus k quarters of it, with k from 0 to 20.
        // For SIMPEDES with k = 3: 25000 + 18750 = 43750, which rounds to 44000.
        a.opening = roundTo(kProducts[a.product].minOpening +
                                rng.range(0, 20) * kProducts[a.product].minOpening / 4,
                            1000);
        a.fundSource = rng.pick(kFundSources);
        // Accounts opened in the window have no carried-in balance. Older ones open between eight
        // years back and 40 days before the window.
        if (rng.chance(0.08))
            a.opened = randomWorkday(rng, windowStart, today); // new account
        else
            a.opened = randomWorkday(rng, today - 8 * 365, windowStart - 40);
        if (rng.chance(0.05))
            a.memo = rng.pick(kMemos);
        accounts.push_back(a);
    }
    // A few accounts are blocked, a few closed, a few rich (beyond the 32-bit range).
    const int n = static_cast<int>(accounts.size());
    std::vector<char> taken(static_cast<size_t>(n), 0);
    // Draws until it finds an account not yet chosen and opened before the window. So no account
    // is both rich and blocked, or both blocked and closed.
    auto pickPlain = [&]() {
        for (;;) {
            const int i = static_cast<int>(rng.range(0, n - 1));
            if (!taken[i] && accounts[i].opened < windowStart) {
                taken[i] = 1;
                return i;
            }
        }
    };
    // Numbers of the rare kinds per 700 accounts. Scale 1 gives 4 rich, 12 blocked and 6 closed
    // accounts.
    const int per700 = std::max(1, opt.accounts / 700); // rare kinds grow with the bank
    for (int k = 0; k < 4 * per700; ++k) {
        Account& a = accounts[pickPlain()];
        // The preset balance becomes the target for the carried-in row below, so these accounts
        // enter the window with billions.
        a.balance = roundTo(rng.range(2200000000LL, 9000000000LL), 1000000); // carried in
    }
    for (int k = 0; k < 12 * per700; ++k) {
        Account& a = accounts[pickPlain()];
        a.blocked = true;
        a.blockReason = rng.pick(kBlockReasons);
        a.blockAmount = roundTo(rng.range(500000, 10000000), 100000);
    }
    // The closing day lies at least five days into the window and at least three days before
    // today.
    for (int k = 0; k < 6 * per700; ++k)
        accounts[pickPlain()].closed = randomWorkday(rng, windowStart + 5, today - 3);

    // -- transactions
    std::vector<Tx> txs;
    txs.reserve(static_cast<size_t>(accountCount) * 30);
    std::vector<int64_t> monthEnds;
    for (int64_t d = lastDayOfMonth(windowStart); d < today; d = lastDayOfMonth(d + 1))
        monthEnds.push_back(d);
    const int nBranches = static_cast<int>(kBranches.size());

    for (int ai = 0; ai < n; ++ai) {
        Account& a = accounts[ai];
        const Product& p = kProducts[a.product];
        const int home = a.branch;
        // The least balance that a withdrawal or fee must leave: the block amount for blocked
        // accounts, otherwise 10,000.
        const int64_t floor = a.blocked ? a.blockAmount : 10000;
        int64_t bal = 0;
        // Branch 0 (head office) is authorized by the department head. Any other branch is
        // authorized by its own teller, whose staff index equals the branch index.
        auto authorizer = [&](int branch) { return branch == 0 ? kabag : branch; };
        // The booking branch's teller enters a row unless another user is given.
        auto add = [&](int64_t t, int branch, Sandi s, Sumber src, int64_t debet, int64_t kredit,
                       int otor, int user = -1) {
            // bal is the running balance of this account. Each row stores the balance after it, so
            // rows must be added in time order.
            bal += kredit - debet;
            txs.push_back({t, ai, static_cast<int8_t>(branch), static_cast<int8_t>(s),
                           static_cast<int8_t>(src), static_cast<int8_t>(user < 0 ? branch : user),
                           static_cast<int8_t>(otor), debet, kredit, bal});
        };

        // Opening deposit, then (old accounts) the balance the account brings into the window.
        a.openedAt = officeMoment(rng, a.opened);
        add(a.openedAt, home, SETOR, TUNAI, 0, a.opening, authorizer(home));
        if (a.opened < windowStart) {
            // At least floor + 50,000, so the first withdrawals in the window have room. The gap
            // to the opening deposit is closed by one transfer in or one cash withdrawal.
            int64_t target = a.balance > 0 ? a.balance : ordinaryBalance(rng);
            target = std::max(target, floor + 50000);
            // The adjusting row falls on a workday in the 30 days before the window.
            const int64_t day = randomWorkday(rng, windowStart - 30, windowStart - 1);
            if (target > bal)
                add(officeMoment(rng, day), home, SETOR, TRANSFER, 0, target - bal,
                    authorizer(home));
            else if (target < bal)
                add(officeMoment(rng, day), home, TARIK, TUNAI, bal - target, 0, authorizer(home));
        }

        // Teller transactions in the window, on working days, plus one today for some.
        const int64_t from = std::max(a.opened + 1, windowStart);
        // A closed account's teller rows stop the day before it closes. The payout is written on
        // the closing day itself.
        const int64_t until = a.closed >= 0 ? a.closed - 1 : today;
        std::vector<int64_t> moments;
        if (from <= until) {
            // Days are drawn with repeats allowed, so several rows can share a day. A drawn -1 (no
            // workday) is skipped.
            const int count = static_cast<int>(rng.range(2, opt.maxTellerRows));
            for (int k = 0; k < count; ++k) {
                const int64_t day = randomWorkday(rng, from, until);
                if (day >= 0)
                    moments.push_back(officeMoment(rng, day));
            }
            // Only open accounts get one of today's rows, with the chance set by the options (10%
            // in the demo, 20% with --bank).
            if (a.closed < 0 && rng.chance(opt.todayShare))
                moments.push_back(officeMoment(rng, today));
        }
        std::sort(moments.begin(), moments.end());

        size_t nextEnd = 0;
        // Lowest balance since the last month-end, used as the base for STP products. It is reset
        // after each month-end.
        int64_t monthLow = bal;
        auto monthEnd = [&](int64_t endDay) {
            // Interest on the lowest balance of the month (STP) or the closing one (HARIAN),
            // 20% tax above 7.5 million, the fee only when the balance can carry it.
            const double rate = rateOf(p.rate) / 100.0 / 12.0;
            // Worked example: SIMPEDES (HARIAN, 3.0) with 2,000,000 gives 2,000,000 × 0.0025 =
            // 5,000 interest. Below MinimalBunga 100,000 it would get none.
            const int64_t base = p.method == "STP" ? monthLow : bal;
            const int64_t interest =
                base >= p.minimalBunga ? static_cast<int64_t>(std::llround(base * rate)) : 0;
            // The 7.5 million limit is checked against the balance, not the interest base. The
            // rate is 20% of the interest, rounded.
            const int64_t tax =
                bal > 7500000 ? static_cast<int64_t>(std::llround(interest * 0.2)) : 0;
            // The fee is charged only if the balance after interest and tax still covers the fee
            // plus the floor. Otherwise it is 0.
            const int64_t adm = bal + interest - tax >= p.adm + floor ? p.adm : 0;
            // Accounts are processed in index order, and every 20 accounts move the time on by one
            // second. For example, account 45 runs at 16:00:02.
            const int64_t t = moment(endDay, 16, 0, 0) + ai / 20; // one account after another
            // The head of the department runs it; its rows wait for nobody (no marker).
            if (interest)
                add(t, home, BUNGA, AKHIR_BULAN, 0, interest, -1, kabag);
            if (adm)
                add(t, home, ADM, AKHIR_BULAN, adm, 0, -1, kabag);
            if (tax)
                add(t, home, PAJAK, AKHIR_BULAN, tax, 0, -1, kabag);
            // All amounts were computed before the adds, which change bal. The next month's low
            // starts from the balance after the fees.
            monthLow = bal;
        };
        // Month-ends that fall before the first teller day are skipped. The carried-in balance is
        // taken as already settled.
        while (nextEnd < monthEnds.size() && monthEnds[nextEnd] < from)
            ++nextEnd; // months before the account had its balance are not processed here

        for (int64_t t : moments) {
            // Each month-end at 16:00 that lies at or before this row is run first, so interest
            // and fees come in the right place in the balance chain.
            while (nextEnd < monthEnds.size() && moment(monthEnds[nextEnd], 16, 0, 0) <= t)
                monthEnd(monthEnds[nextEnd++]);
            const bool isToday = t / 86400 == today;
            int branch = home;
            if (rng.chance(isToday ? 0.12 : 0.03)) { // booked at another branch
                // Draws one of the other eight branches evenly. Values at or above home move up by
                // one, so home itself is never chosen.
                branch = static_cast<int>(rng.range(0, nBranches - 2));
                if (branch >= home)
                    ++branch;
            }
            // About 30% of today's rows are given -2, which later becomes 'BELUM'.
            int otor = authorizer(branch);
            if (isToday && rng.chance(0.3))
                otor = -2; // waits for authorization
            // Amounts follow the balance; the very rich move only a small part of it.
            const int64_t size = std::max<int64_t>(bal, 500000);
            // Normally 2–30% of the balance, with at least 500,000 as the base. Above a billion it
            // is only 0.2–2%, so the rich accounts stay rich.
            const double part =
                bal > 1000000000 ? 0.002 + 0.018 * rng.unit() : 0.02 + 0.28 * rng.unit();
            const int64_t amount = roundTo(static_cast<int64_t>(size * part), 1000);
            // A withdrawal is tried 45% of the time. If it would break the floor, the row becomes
            // a deposit, so the balance never drops below the floor.
            if (rng.chance(0.45) && bal - amount >= floor)
                add(t, branch, TARIK, TUNAI, amount, 0, otor);
            else
                add(t, branch, SETOR, rng.chance(0.8) ? TUNAI : TRANSFER, 0, amount, otor);
            monthLow = std::min(monthLow, bal);
        }
        const int64_t lastDay = a.closed >= 0 ? a.closed : today;
        // Runs the month-ends left after the last teller row: those before today, or before the
        // closing day.
        while (nextEnd < monthEnds.size() && monthEnds[nextEnd] < lastDay)
            monthEnd(monthEnds[nextEnd++]);
        // The payout takes the balance to exactly zero, at 14:30 on the closing day.
        if (a.closed >= 0 && bal > 0) // closing: everything is paid out
            add(moment(a.closed, 14, 30, 0), home, TARIK, TUNAI, bal, 0, authorizer(home));
        // Stores the last saldo. It is written to tabungan later and must equal the account's
        // latest trantab row.
        a.balance = bal;
    }

    // Every branch gets a handful of today's transactions, some of them waiting for
    // authorization, so that the daily lists and the authorization window have rows.
    const int kTodayPerBranch = 5, kPendingPerBranch = 3;
    // Tops up each branch to five rows booked there today, and to three rows waiting for
    // authorization.
    for (int b = 0; b < nBranches; ++b) {
        // Counts rows booked at branch b today, including rows of accounts from other home
        // branches.
        int booked = 0;
        for (const Tx& t : txs)
            booked += t.branch == b && t.time / 86400 == today;
        std::vector<int> candidates;
        for (int ai = 0; ai < n; ++ai)
            if (accounts[ai].branch == b && accounts[ai].closed < 0)
                candidates.push_back(ai);
        // Stops when the branch has five rows today or after one pass over its open accounts. A
        // branch with no open account gets none.
        for (size_t k = 0; booked < kTodayPerBranch && k < candidates.size(); ++k, ++booked) {
            // At 15:xx, after every regular row of the day, so it stays the account's latest.
            Account& a =
                accounts[candidates[rng.range(0, static_cast<int64_t>(candidates.size()) - 1)]];
            // The pointer difference gives the account's index in accounts, which Tx uses.
            const int ai = static_cast<int>(&a - accounts.data());
            const int64_t amount = roundTo(rng.range(10000, 2000000), 1000);
            // The deposit is added to the stored balance. It also becomes the row's saldo, so the
            // chain stays consistent: at 15:xx it follows every 08–14h row.
            a.balance += amount;
            txs.push_back(
                {moment(today, 15, static_cast<int>(k), static_cast<int>(rng.range(0, 59))), ai,
                 static_cast<int8_t>(b), SETOR, TUNAI, static_cast<int8_t>(b),
                 static_cast<int8_t>(b == 0 ? kabag : b), 0, amount, a.balance});
        }
        // Rows already marked -2 count toward the three.
        int pending = 0;
        for (const Tx& t : txs)
            pending += t.branch == b && t.otor == -2;
        // Turns the earliest of today's non-month-end rows at branch b, in vector order, into
        // waiting rows until three wait.
        for (Tx& t : txs) {
            if (pending >= kPendingPerBranch)
                break;
            if (t.branch == b && t.time / 86400 == today && t.sumber != AKHIR_BULAN &&
                t.otor != -2) {
                t.otor = -2;
                ++pending;
            }
        }
    }

    // Rows go in in time order, so ids follow booking time.
    std::stable_sort(txs.begin(), txs.end(),
                     [](const Tx& x, const Tx& y) { return x.time < y.time; });
    {
        // The sort above is stable, so rows with the same moment keep the order they were added
        // in. A month-end's interest, fee and tax stay in order with their saldo.
        Inserter ins("trantab", "Cabang, tanggal, rekening, sandi, debet, kredit, saldo, "
                                "SumberDana, petugasid, Otorisasi, TglOtorisasi");
        for (const Tx& t : txs) {
            std::string otor = "NULL", when = "NULL";
            // Waiting rows get 'BELUM' and no authorization time. Rows with -1 keep NULL in both
            // columns.
            if (t.otor == -2) {
                otor = "'BELUM'";
            } else if (t.otor >= 0) {
                otor = quoted(staff[t.otor].id);
                // The authorization time is 60 seconds after the row, plus the row's seconds
                // modulo 600. For example, 10:07:30 has 450, so it becomes 10:16:00; then it is
                // clamped to now.
                when = quoted(momentText(beforeNow(t.time + 60 + t.time % 600, opt.now)));
            }
            ins.row(quoted(kBranches[t.branch].code) + "," +
                    quoted(momentText(beforeNow(t.time, opt.now))) + "," +
                    quoted(accounts[t.account].rekening) + "," + quoted(kSandi[t.sandi]) + "," +
                    num(t.debet) + "," + num(t.kredit) + "," + num(t.saldo) + "," +
                    quoted(kSumber[t.sumber]) + "," + quoted(staff[t.teller].id) + "," + otor +
                    "," + when);
        }
    }
    // After the transactions: the stored balance is the last one, given here directly.
    {
        Inserter ins("tabungan", "Tanggal, ProdukID, Cabang, rekening, PinID, SetoranAwal, "
                                 "SumberDana, TglTutup, Blokir, Alasan, BatasBlokir, Memo, "
                                 "PetugasID, Otorisasi, TanggallOtorisasi, saldo");
        for (const Account& a : accounts) {
            const std::string home = kBranches[a.branch].code;
            // The opening moment and its authorization ten minutes later both pass through
            // beforeNow, so an account opened today is not timed after now.
            const int64_t opened = beforeNow(a.openedAt, opt.now);
            ins.row(
                quoted(momentText(opened)) + "," + quoted(kProducts[a.product].id) + "," +
                quoted(home) + "," + quoted(a.rekening) + "," + quoted(customers[a.customer].id) +
                "," + num(a.opening) + "," + quoted(a.fundSource) + "," +
                (a.closed >= 0 ? quoted(dateText(a.closed)) : "NULL") + "," +
                (a.blocked ? "'TRUE'" : "'FALSE'") + "," +
                (a.blocked ? quoted(a.blockReason) : "NULL") + "," + num(a.blockAmount) + "," +
                (a.memo.empty() ? "NULL" : quoted(a.memo)) + "," + quoted("TL" + home) + "," +
                quoted(a.branch == 0 ? "KABAG" : "TL" + home) + "," +
                quoted(momentText(beforeNow(a.openedAt + 600, opt.now))) + "," + num(a.balance));
        }
    }
    // Turns the unique checks back on after loading. The final COMMIT ends the last transaction,
    // which may be partial.
    std::puts("SET unique_checks=1;");
    std::puts("COMMIT;");
    // Flushes the 1 MiB static buffer before returning, so the last part of the script is written
    // to stdout.
    std::fflush(stdout);
    return 0;
}
