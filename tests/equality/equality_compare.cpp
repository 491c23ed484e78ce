// Compares a dump of equality_dump with the reference dump, bit for bit:
// every refusal in identifier and message, every output in size and in each
// element's pattern. Outputs marked "copy" must keep every bit; in those
// marked "arith" a NaN matches any NaN, since which NaN an operation returns
// is the hardware's choice. What the host saw must match as well.
//
//   equality_compare REFERENCE DUMP LABEL
//
// Prints each difference (function, case, first differing element with both
// patterns) and "<label>: N outputs compared, N differences"; exits 1 on
// any difference, 2 when a file cannot be read.
#include "dump_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// The elements stay in Dump::bytes and this holds just their offset, so an Output can be read only
// together with the Dump it came from. When unset is true the size, kind and offset keep their
// defaults and mean nothing.
struct Output {
    std::string slot;
    bool unset = false;
    unsigned long long rows = 0;
    unsigned long long cols = 0;
    std::string kind;
    std::size_t data = 0;  // offset of the elements in the file
};

struct Record {
    std::string function;
    std::string name;
    bool refused = false;
    std::string identifier;
    std::string message;
    std::vector<Output> outputs;
    std::string host;
};

struct Dump {
    std::vector<unsigned char> bytes;
    std::string path;
    bool complete = false;
    std::vector<Record> records;
    // Holds indices into records, not pointers, since the vector moves its elements as it grows.
    std::map<std::string, std::size_t> byKey;
    std::vector<std::string> problems;  // format faults and duplicate cases

    // Assembles the little-endian pattern byte by byte, which works on a host of either byte order
    // and at unaligned offsets: 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000, the pattern of
    // 1.0.
    uint64_t element(std::size_t offset, unsigned long long i) const
    {
        uint64_t bits = 0;
        for (int b = 0; b < 8; ++b) {
            bits |= static_cast<uint64_t>(bytes[offset + i * 8 + b]) << (8 * b);
        }
        return bits;
    }
};

bool startsWith(const std::string& s, const char* prefix)
{
    // compare clamps the length to the string's end, so a line shorter than the prefix is merely
    // unequal and does not throw.
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

bool readFile(const char* path, std::vector<unsigned char>& bytes)
{
    // Binary mode matters: the elements are raw bytes, and newline translation in text mode would
    // alter them and shift the offsets.
    std::FILE* f = std::fopen(path, "rb");
    if (f == nullptr) {
        return false;
    }
    unsigned char chunk[1 << 16];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(f);
    return true;
}

// Reads the dump; a file cut short (a crash) keeps the records before the cut.
bool parse(const char* path, Dump& d)
{
    // False means only that the file could not be read. Format faults go into d.problems instead,
    // and main counts those as differences.
    if (!readFile(path, d.bytes)) {
        return false;
    }
    std::size_t at = 0;
    // Leaves `at` just past the newline, so after an output header it points at the first element
    // byte. A last line without a newline is still returned.
    auto nextLine = [&](std::string& line) {
        if (at >= d.bytes.size()) {
            return false;
        }
        std::size_t end = at;
        while (end < d.bytes.size() && d.bytes[end] != '\n') {
            ++end;
        }
        line.assign(reinterpret_cast<const char*>(d.bytes.data()) + at, end - at);
        at = end < d.bytes.size() ? end + 1 : end;
        return true;
    };
    std::string line;
    if (!nextLine(line) || line != kDumpMagic) {
        d.problems.push_back("not a dump (first line \"" + line.substr(0, 40) + "\")");
        return true;
    }
    // Points into d.records, which may reallocate on push_back; it stays valid because it is set
    // again right after each push. It is null before the first case and after the end line.
    Record* current = nullptr;
    while (nextLine(line)) {
        if (startsWith(line, "path ")) {
            d.path = line.substr(5);
        } else if (startsWith(line, "case ")) {
            Record r;
            const std::string rest = line.substr(5);
            // Only the first space separates, so "case f a b" gives function "f" and name "a b".
            const std::size_t space = rest.find(' ');
            r.function = rest.substr(0, space);
            r.name = space == std::string::npos ? std::string() : rest.substr(space + 1);
            d.records.push_back(r);
            current = &d.records.back();
            const std::string key = r.function + " " + r.name;
            if (d.byKey.count(key) != 0) {
                // The map keeps the first record of a repeated case; the second stays in records.
                d.problems.push_back("case " + key + " appears twice");
            } else {
                d.byKey[key] = d.records.size() - 1;
            }
        } else if (current == nullptr) {
            d.problems.push_back("line outside a case: \"" + line.substr(0, 40) + "\"");
        } else if (startsWith(line, "refused ")) {
            // For "refused for its size" the identifier becomes "for its size" and the message
            // stays empty, so two such refusals match whatever their notes say.
            current->refused = true;
            current->identifier = line.substr(8);
        } else if (startsWith(line, "message ")) {
            current->message = line.substr(8);
        } else if (startsWith(line, "note ")) {
            // machine-dependent detail, not compared
        } else if (startsWith(line, "host")) {
            current->host = line;
        } else if (startsWith(line, "output ")) {
            Output o;
            char slot[32] = "";
            char kind[16] = "";
            unsigned long long rows = 0;
            unsigned long long cols = 0;
            // The widths 31 and 15 leave room for the terminator in slot and kind. An unset line
            // converts only the slot here, so the count is 1 and the next branch takes it.
            if (std::sscanf(line.c_str(), "output %31s %llu %llu %15s", slot, &rows, &cols, kind) == 4) {
                o.slot = slot;
                o.rows = rows;
                o.cols = cols;
                o.kind = kind;
                o.data = at;
                const unsigned long long bytes = rows * cols * 8;
                if (at + bytes + 1 > d.bytes.size()) {
                    d.problems.push_back("output of " + current->function + " " + current->name + " cut short");
                    current->outputs.push_back(o);
                    break;
                }
                // Skipped by count, not by searching for a newline, because an element may contain
                // the byte 0x0A. A 2x3 output takes 48 bytes and its newline.
                at += static_cast<std::size_t>(bytes) + 1;  // the elements and their newline
            } else if (std::sscanf(line.c_str(), "output %31s unset", slot) == 1 && line.find(" unset") != std::string::npos) {
                // sscanf returns 1 as soon as the slot is read, whatever follows, which is why the
                // condition also looks for the word itself.
                o.slot = slot;
                o.unset = true;
            } else {
                d.problems.push_back("unreadable line \"" + line.substr(0, 60) + "\"");
                break;
            }
            current->outputs.push_back(o);
        } else if (startsWith(line, "end ")) {
            // The count on the end line must match the records read, so a dump that lost a case in
            // the middle is also reported as incomplete.
            d.complete = std::strtol(line.c_str() + 4, nullptr, 10) == static_cast<long>(d.records.size());
            current = nullptr;
        } else {
            // Once a line makes no sense the position can no longer be relied on, so reading
            // stops; complete is then still false and the dump is reported as incomplete too.
            d.problems.push_back("unreadable line \"" + line.substr(0, 60) + "\"");
            break;
        }
    }
    if (!d.complete) {
        d.problems.push_back("the dump is incomplete (the run stopped after " +
                             (d.records.empty() ? std::string("no case")
                                                : "case " + d.records.back().function + " " + d.records.back().name) +
                             ")");
    }
    return true;
}

std::string hex(uint64_t bits)
{
    char text[24];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(bits));
    return text;
}

bool isNaN(uint64_t bits)
{
    // A NaN has all exponent bits set and a nonzero fraction; the sign is ignored.
    // 0x7FF0000000000000 is infinity and fails the second test, 0xFFF8000000000000 passes both.
    return (bits & 0x7FF0000000000000ull) == 0x7FF0000000000000ull && (bits & 0x000FFFFFFFFFFFFFull) != 0;
}

struct Report {
    const char* label;
    long compared = 0;
    long differences = 0;
    long printed = 0;
    void difference(const std::string& text)
    {
        ++differences;
        // Only the printing is capped: 200 differences are shown, the 201st prints the notice
        // once, and differences goes on counting for the summary and exit code.
        if (++printed <= 200) {
            std::printf("%s: DIFF %s\n", label, text.c_str());
        } else if (printed == 201) {
            std::printf("%s: (further differences not shown)\n", label);
        }
    }
};

// One output against the reference's; returns false after reporting.
void compareOutput(Report& report, const std::string& where, const Dump& ref, const Output& a, const Dump& dump,
                   const Output& b)
{
    ++report.compared;
    const std::string at = where + " output " + a.slot;
    if (a.unset || b.unset) {
        if (a.unset != b.unset) {
            report.difference(at + ": " + (a.unset ? "unset in the reference, set here" : "set in the reference, unset here"));
        }
        return;
    }
    // Sizes must agree before the loop below, which uses the reference's element count and rows
    // for both outputs.
    if (a.rows != b.rows || a.cols != b.cols || a.kind != b.kind) {
        report.difference(at + ": reference " + std::to_string(a.rows) + "x" + std::to_string(a.cols) + " " + a.kind +
                          ", here " + std::to_string(b.rows) + "x" + std::to_string(b.cols) + " " + b.kind);
        return;
    }
    const bool copy = a.kind == "copy";
    const unsigned long long count = a.rows * a.cols;
    unsigned long long differing = 0;
    unsigned long long first = 0;
    for (unsigned long long i = 0; i < count; ++i) {
        const uint64_t x = ref.element(a.data, i);
        const uint64_t y = dump.element(b.data, i);
        // Patterns are compared, not values, so 0.0 and -0.0 differ even under "arith". A NaN
        // against a number differs under either kind.
        if (x != y && (copy || !(isNaN(x) && isNaN(y)))) {
            if (differing == 0) {
                first = i;
            }
            ++differing;
        }
    }
    if (differing != 0) {
        // Elements are stored column by column: with 3 rows, element 7 is row 7 % 3 = 1, column 7
        // / 3 = 2.
        const unsigned long long row = a.rows == 0 ? 0 : first % a.rows;
        const unsigned long long col = a.rows == 0 ? 0 : first / a.rows;
        report.difference(at + " (" + a.kind + "): element " + std::to_string(first) + " (row " + std::to_string(row) +
                          ", column " + std::to_string(col) + ", from 0): reference " + hex(ref.element(a.data, first)) +
                          ", here " + hex(dump.element(b.data, first)) + "; " + std::to_string(differing) + " of " +
                          std::to_string(count) + " elements differ");
    }
}

void compareRecord(Report& report, const Dump& ref, const Record& a, const Dump& dump, const Record& b)
{
    const std::string where = a.function + " " + a.name;
    // A refusal counts as one comparison, and once either side refused, no outputs are compared.
    if (a.refused || b.refused) {
        ++report.compared;
        if (a.refused != b.refused) {
            report.difference(where + ": " +
                              (a.refused ? "refused in the reference (" + a.identifier + "), not here"
                                         : "not refused in the reference, refused here (" + b.identifier + ": " +
                                               b.message + ")"));
        } else if (a.identifier != b.identifier || a.message != b.message) {
            report.difference(where + ": reference " + a.identifier + " \"" + a.message + "\", here " + b.identifier +
                              " \"" + b.message + "\"");
        }
    } else if (a.outputs.size() != b.outputs.size()) {
        // With unequal counts no elements are compared, yet the reference's outputs still enter
        // the total, and the mismatch is one difference.
        report.compared += static_cast<long>(a.outputs.size());
        report.difference(where + ": " + std::to_string(a.outputs.size()) + " outputs in the reference, " +
                          std::to_string(b.outputs.size()) + " here");
    } else {
        for (std::size_t i = 0; i < a.outputs.size(); ++i) {
            compareOutput(report, where, ref, a.outputs[i], dump, b.outputs[i]);
        }
    }
    // Checked for refused calls as well, since the host can see something wrong in a call that was
    // refused correctly.
    if (a.host != b.host) {
        report.difference(where + ": the host saw \"" + a.host + "\" in the reference, \"" + b.host + "\" here");
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s REFERENCE DUMP LABEL\n", argv[0]);
        return 2;
    }
    Dump ref;
    Dump dump;
    if (!parse(argv[1], ref) || !parse(argv[2], dump)) {
        std::fprintf(stderr, "%s: cannot read %s or %s\n", argv[3], argv[1], argv[2]);
        return 2;
    }
    Report report{argv[3]};
    // Faults count as differences, so a truncated dump cannot exit with 0 even if its remaining
    // records match. Reporting them first keeps them ahead of the printing limit.
    for (const std::string& problem : ref.problems) {
        report.difference("reference: " + problem);
    }
    for (const std::string& problem : dump.problems) {
        report.difference(problem);
    }
    for (const Record& a : ref.records) {
        const auto found = dump.byKey.find(a.function + " " + a.name);
        if (found == dump.byKey.end()) {
            ++report.compared;
            report.difference(a.function + " " + a.name + ": missing");
            continue;
        }
        compareRecord(report, ref, a, dump, dump.records[found->second]);
    }
    // The loop above finds cases the dump lacks; this one finds those it has in excess. They add
    // to the differences but not to the outputs compared.
    for (const Record& b : dump.records) {
        if (ref.byKey.count(b.function + " " + b.name) == 0) {
            report.difference(b.function + " " + b.name + ": not in the reference");
        }
    }
    std::printf("%s: %ld outputs compared, %ld differences\n", report.label, report.compared, report.differences);
    return report.differences == 0 ? 0 : 1;
}
