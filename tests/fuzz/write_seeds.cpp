// Writes the seed corpus of one gateway fuzzer: the edge cases that pin its
// behaviour down, plus a few bad calls, in the format of fuzz_input.h.
//
//   write_seeds <function> <folder>
#include "fuzz_input.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>

using fuzzinput::Writer;

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Doubles hold each value exactly, and no two are equal, so a misplaced element shows in a result.
// For example, ramp(25, -3) runs from -3 to 21, taking in zero and both signs.
std::vector<double> ramp(int count, double start = 0.0)
{
    std::vector<double> values(count);
    for (int i = 0; i < count; ++i) {
        values[i] = start + i;
    }
    return values;
}

std::vector<double> filled(int count, double value)
{
    return std::vector<double>(count, value);
}

// The counts must be the first two bytes, because the harness reads them before any input. The
// caller then appends nrhs inputs in argument order; an input left out reads as zero bytes, which
// make a 0 x 0 double.
Writer call(int nlhs, int nrhs)
{
    Writer w;
    w.counts(nlhs, nrhs);
    return w;
}

std::vector<Writer> pyrHalveSeeds()
{
    std::vector<Writer> seeds;
    for (auto shape : {std::pair<int, int>{11, 11}, {11, 12}, {13, 11}, {10, 20}, {1, 1}, {0, 0}}) {
        Writer w = call(1, 1);
        w.doubles(shape.first, shape.second, ramp(shape.first * shape.second));
        seeds.push_back(w);
    }
    std::vector<double> impulse = filled(144, 0.0);
    // Data is column-major, so this is row 4, column 4 counted from 0: element 52 of the 12 x 12
    // matrix.
    impulse[4 + 4 * 12] = 1.0;
    Writer w = call(1, 1);
    w.doubles(12, 12, impulse);
    // The vector keeps a copy, so w can be assigned a fresh call and filled again.
    seeds.push_back(w);
    w = call(1, 1);
    // 3e38 still fits in a single, but the sum of two does not, while a double holds it easily.
    w.doubles(12, 12, filled(144, 3e38));
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> windowVarianceSeeds()
{
    std::vector<Writer> seeds;
    // 5.9 and 3.9 truncate to 5 and 3. The two ten-digit widths are the ends of the 32-bit int
    // range; NaN and 1e300 have no integer value to convert to.
    for (double width : {3.0, 4.0, 5.9, 3.9, 0.0, 1.0, -2.0, 2147483647.0, -2147483648.0, kNaN, 1e300}) {
        Writer w = call(1, 2);
        w.doubles(3, 3, {1, 4, 7, 2, 5, 8, 3, 6, 9});
        w.scalar(width);
        seeds.push_back(w);
    }
    Writer w = call(1, 2);
    w.doubles(7, 5, ramp(35));
    w.scalar(2147483647.0);
    seeds.push_back(w);
    w = call(1, 2);
    // 0.3 has no exact binary form, so rounding can leave a trace in a variance that is
    // mathematically zero.
    w.doubles(3, 3, filled(9, 0.3));
    w.scalar(3);
    seeds.push_back(w);
    w = call(1, 2);
    w.doubles(0, 4, {});
    w.scalar(3);
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> peakStatsSeeds()
{
    std::vector<Writer> seeds;
    std::vector<double> centre = filled(9, 1.0);
    centre[4] = 5.0;
    // The peak is 5, so these thresholds lie below it, on it and above it; NaN makes every ordered
    // comparison false.
    for (double threshold : {2.0, 5.0, 5.5, kNaN}) {
        for (int nlhs : {1, 2, 3}) {
            Writer w = call(nlhs, 2);
            w.doubles(3, 3, centre);
            w.scalar(threshold);
            seeds.push_back(w);
        }
    }
    // The three raised elements add up differently by visiting order. Down the columns, 1e16 +
    // (-1e16 + 4) + 1 gives 5; along the rows, 1e16 + 1 rounds back to 1e16 and the sum is 4. The
    // background of -3e16 stays below the threshold of -2e16.
    std::vector<double> order = filled(25, -3e16);
    order[1 + 1 * 5] = 1e16;
    order[1 + 3 * 5] = 1.0;
    order[3 + 1 * 5] = -1e16 + 4;
    Writer w = call(3, 2);
    w.doubles(5, 5, order);
    w.scalar(-2e16);
    seeds.push_back(w);
    w = call(3, 2);
    // Each element ties with its neighbours and lies above the threshold of -3.
    w.doubles(4, 5, filled(20, -2.0));
    w.scalar(-3);
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> pairLinksSeeds()
{
    std::vector<Writer> seeds;
    const std::vector<double> values = {0.0, -1.5, 2.0, kInf, kNaN};
    for (double rule : {1.0, 2.0, 3.0, 4.0, 2.9, 0.7, -0.5, 5.0, kNaN}) {
        Writer w = call(0, 4);
        w.doubles(5, 1, values);
        w.doubles(5, 5, ramp(25, -3));
        w.doubles(5, 5, filled(25, 7.0));
        w.scalar(rule);
        seeds.push_back(w);
    }
    Writer w = call(0, 4);  // target one element short
    w.doubles(3, 1, {1, 2, 3});
    w.doubles(3, 3, filled(9, 1.0));
    w.doubles(8, 1, filled(8, 0.0));
    w.scalar(1);
    seeds.push_back(w);
    w = call(1, 4);  // the value form
    w.doubles(2, 1, {1, 2});
    w.doubles(2, 2, filled(4, 1.0));
    w.doubles(2, 2, filled(4, 0.0));
    w.scalar(2);
    seeds.push_back(w);
    for (int nlhs : {0, 1}) {
        w = call(nlhs, 4);  // factors and target offset by one element of one buffer
        w.doubles(2, 1, {1, 2});
        w.doubles(5, 1, ramp(5));
        // A view refers to the input written just before it, so the two must stay adjacent. The
        // buffer needs 5 elements: from element 1 on, 4 remain for the 2 x 2 view, whereas a
        // 4-element buffer would have it cut to one column.
        w.view(1, 2, 2);
        w.scalar(2);
        seeds.push_back(w);
        w = call(nlhs, 4);  // the target a view of the node values
        w.doubles(4, 1, ramp(4));
        w.doubles(2, 2, filled(4, 1.0));
        w.view(0, 2, 2);
        w.scalar(1);
        seeds.push_back(w);
        w = call(nlhs, 4);  // the rule code a view of the target's data
        w.doubles(2, 1, {1, 2});
        w.doubles(2, 2, filled(4, 1.0));
        w.doubles(2, 2, filled(4, 2.0));
        // The rule reads as 2, the target's first element. Writing the target in place changes it
        // too, so the result depends on the rule being read first.
        w.view(0, 1, 1);
        seeds.push_back(w);
    }
    return seeds;
}

std::vector<Writer> sumToOneSeeds()
{
    std::vector<Writer> seeds;
    const std::vector<std::pair<int, std::vector<double>>> columns = {
        {2, {1, 3, 2, -1, -1, -3, 1, -1, 0, 0, kNaN, 1, kInf, 2}},
        {1, {1, 0, kInf, -2}},
    };
    for (const auto& c : columns) {
        Writer w = call(0, 1);
        w.doubles(c.first, static_cast<int>(c.second.size()) / c.first, c.second);
        seeds.push_back(w);
    }
    Writer w = call(0, 1);
    w.doubles(0, 3, {});
    seeds.push_back(w);
    w = call(1, 1);
    w.doubles(2, 2, {1, 2, 3, 4});
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> stackFlattenSeeds()
{
    std::vector<Writer> seeds;
    struct Case {
        // The table's first column holds the map heights and its second the widths: {3, 2, 2, 2}
        // means a 3 x 2 map and a 2 x 2 map.
        int slotRows, slotCols, maps;
        std::vector<double> table;  // K rows, column-major
    };
    const Case cases[] = {
        {3, 2, 2, {3, 2, 2, 2}},
        {2, 2, 3, {2, 0, 1, 2, 2, 1}},
        {2, 2, 1, {2.5, 2}},
        {2, 2, 1, {2, 2}},
        {2, 2, 2, {2, 3, 2, 2}},       // a map taller than its slot
        {2, 2, 1, {-1, 2}},            // a negative size
        {2, 2, 1, {kNaN, 2}},
    };
    for (const Case& c : cases) {
        const int K = static_cast<int>(c.table.size()) / 2;
        Writer w = call(1, 2);
        // Each slot is one column of the input. Values start at 1, so a zero in the result cannot
        // have come from this data.
        w.doubles(c.slotRows * c.slotCols, c.maps, ramp(c.slotRows * c.slotCols * c.maps, 1));
        w.doubles(K, 2, c.table);
        seeds.push_back(w);
    }
    Writer w = call(1, 2);
    w.doubles(0, 0, {});
    w.doubles(0, 2, {});
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> binSpreadSeeds()
{
    std::vector<Writer> seeds;
    Writer w = call(1, 3);
    w.doubles(2, 1, {4, 6});
    // The rows are 0, 2, 0, 1, 0 and 0, 3, 1, 2, 3. The second column counts the bins listed from
    // the third on, so the first value has bins 0 and 1, the second 1, 2 and 3.
    w.doubles(2, 5, {0, 0, 2, 3, 0, 1, 1, 2, 0, 3});
    w.scalar(5);
    seeds.push_back(w);
    w = call(1, 3);
    // All three values go to bin 0, where order shows in the last bit: (0.1 + 0.2) + 0.3 differs
    // from 0.1 + (0.2 + 0.3).
    w.doubles(3, 1, {0.1, 0.2, 0.3});
    w.doubles(3, 3, {0, 0, 0, 1, 1, 1, 0, 0, 0});
    w.scalar(1);
    seeds.push_back(w);
    w = call(1, 3);
    w.doubles(2, 1, {1, 5});
    // Truncated, the first row has count 2 and bins 3 and 0, which leaves the 9 beyond its count;
    // the second row's 0.7 becomes a count of 0.
    w.doubles(2, 5, {0, 0, 2.9, 0.7, 3.7, 0, -0.5, 0, 9, 0});
    w.scalar(4);
    seeds.push_back(w);
    w = call(1, 3);  // a bin out of range
    w.doubles(1, 1, {1});
    w.doubles(1, 3, {0, 1, 5});
    w.scalar(5);
    seeds.push_back(w);
    w = call(1, 3);  // a table too short for its counts
    w.doubles(2, 1, {1, 2});
    w.doubles(2, 3, {0, 0, 3, 1, 0, 0});
    w.scalar(4);
    seeds.push_back(w);
    w = call(1, 3);
    w.doubles(0, 1, {});
    w.doubles(0, 0, {});
    w.scalar(3);
    seeds.push_back(w);
    return seeds;
}

std::vector<Writer> gridReshapeSeeds()
{
    std::vector<Writer> seeds;
    // 2.7 and 3.2 truncate to 2 x 3, matching the six source elements. 46341 squared is
    // 2147488281, just past 2^31 - 1, though each size alone fits an int.
    const std::vector<std::vector<double>> sizes = {
        {2.7, 3.2}, {0, 5}, {4, 0}, {3, 2, 9}, {2}, {-1, 2}, {kNaN, 2}, {kInf, 1}, {2147483648.0, 1}, {46341, 46341}};
    for (const auto& size : sizes) {
        Writer w = call(1, 2);
        w.doubles(2, 3, {1, 2, 3, 4, 5, -0.0});
        w.doubles(1, static_cast<int>(size.size()), size);
        seeds.push_back(w);
    }
    return seeds;
}

// Bad calls every gateway must refuse: nothing, and inputs of other classes.
std::vector<Writer> commonSeeds()
{
    std::vector<Writer> seeds;
    seeds.push_back(call(1, 0));
    // 9 to 15 select the classes from single to struct; 0x10 is a complex double and 0x60 a sparse
    // one.
    for (uint8_t kind : {9, 10, 11, 12, 13, 14, 15, 0x10, 0x60}) {
        Writer w = call(1, 4);
        for (int i = 0; i < 4; ++i) {
            // Only the first input has the odd kind; the rest are plain 3 x 3 doubles of zeros.
            w.other(i == 0 ? kind : 0, 3, 3);
        }
        seeds.push_back(w);
    }
    for (int nlhs : {0, 1, 2, 4}) {
        Writer w = call(nlhs, 4);  // pages, and more outputs than most functions have
        w.pages(12, 12, 3, 2);
        for (int i = 0; i < 3; ++i) {
            w.scalar(1);
        }
        seeds.push_back(w);
    }
    Writer huge = call(1, 4);  // 65536 x 2^31 claims more than a 32-bit index reaches
    // Written byte by byte because doubles() takes sizes only up to 32: 243 and 247 pick entries 3
    // and 7 of the large sizes. The stream ends here, so the other three inputs read as 0 x 0
    // doubles.
    huge.byte(0);
    huge.byte(243);
    huge.byte(247);
    seeds.push_back(huge);
    return seeds;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <function> <folder>\n", argv[0]);
        return 2;
    }
    const std::map<std::string, std::function<std::vector<Writer>()>> byFunction = {
        {"pyrHalve", pyrHalveSeeds},       {"windowVariance", windowVarianceSeeds},
        {"peakStats", peakStatsSeeds},     {"pairLinks", pairLinksSeeds},
        {"sumToOne", sumToOneSeeds},       {"stackFlatten", stackFlattenSeeds},
        {"binSpread", binSpreadSeeds},     {"gridReshape", gridReshapeSeeds}};
    const auto found = byFunction.find(argv[1]);
    if (found == byFunction.end()) {
        std::fprintf(stderr, "no seeds for %s\n", argv[1]);
        return 2;
    }
    std::vector<Writer> seeds = found->second();
    const std::vector<Writer> common = commonSeeds();
    seeds.insert(seeds.end(), common.begin(), common.end());
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        // The folder must already exist, since fopen does not create it. A rerun overwrites files
        // by number, but higher-numbered ones from a longer earlier run remain.
        const std::string path = std::string(argv[2]) + "/seed-" + std::to_string(i);
        // Binary mode matters where text mode would expand a byte of value 10 and shift everything
        // after it.
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 1;
        }
        std::fwrite(seeds[i].bytes.data(), 1, seeds[i].bytes.size(), file);
        std::fclose(file);
    }
    std::printf("%s: %zu seeds in %s\n", argv[1], seeds.size(), argv[2]);
    return 0;
}
