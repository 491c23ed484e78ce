// The byte format the gateway fuzzers read, and its writer for seeds.
//
//   byte          nlhs (mod 5)
//   byte          nrhs (mod 6)
//   per input:
//     byte        kind: class in bits 0-3 (0-8 double, then single, int32,
//                 uint8, logical, char, cell, struct), bit 4 complex,
//                 bits 5 and 6 both set: sparse, bit 7 a shaped double
//     byte        (bit 7 only) shape: even, a third dimension of 1 + (shape/2
//                 mod 4), so pages; odd, a view of the previous input's data
//                 from element (shape/2 mod 8) on, as an interpreter's slices
//                 share their source's data (a plain array when the previous
//                 input cannot hold the view)
//     byte, byte  rows, cols: 0-32 as they are (mod 33 below 240); 240 and
//                 up pick a large size from kLargeSizes
//     per element (double arrays): a byte below 200 picks a value from
//                 kPalette; 200 and up is followed by 8 bytes of a raw double
//     other classes: their data bytes, raw
// Bytes past the end read as 0.
#ifndef MAPMEX_FUZZ_INPUT_H
#define MAPMEX_FUZZ_INPUT_H

#include "standalone_mex.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace fuzzinput {

constexpr std::size_t kMaxBackedElements = std::size_t(1) << 16;

inline const std::vector<std::size_t>& largeSizes()
{
    static const std::vector<std::size_t> sizes = {
        46340, 46341, 65535, 65536, 100000, std::size_t(1) << 20, 2147483647u, 2147483648u,
        std::size_t(1) << 32, (std::size_t(1) << 32) + 3, 40000, 50000, 33, 64, 100, 1000};
    return sizes;
}

inline const std::vector<double>& palette()
{
    static const std::vector<double> values = [] {
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        uint64_t payloadBits = 0x7FF80000000BEEFull;
        double payload;
        std::memcpy(&payload, &payloadBits, sizeof payload);
        return std::vector<double>{
            0.0,    -0.0,          1.0,          2.0,          3.0,         4.0,     5.0,   0.5,     0.7,
            2.5,    2.9,           3.7,          -0.5,         -1.0,        -2.0,    -3.0,  -3.5,    10.0,
            11.0,   12.0,          31.0,         1e-12,        0.1,         0.2,     0.3,   nan,     payload,
            inf,    -inf,          1e300,        -1e300,       2147483647.0, 2147483648.0, -2147483648.0,
            -2147483649.0, 1e16,   -1e16,        46340.0,      46341.0,     1e10,    5e-324,
            std::numeric_limits<double>::max(), 100.0, 6.0, 7.0, 8.0, 9.0, 1.5, 3e38, -3e16};
    }();
    return values;
}

struct Reader {
    const uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    double raw()
    {
        uint8_t bytes[8];
        for (uint8_t& b : bytes) {
            b = byte();
        }
        double value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
};

inline std::size_t dimension(uint8_t b)
{
    return b < 240 ? b % 33 : largeSizes()[b - 240];
}

inline mxClassID classOf(uint8_t kind)
{
    static const mxClassID others[] = {mxSINGLE_CLASS,  mxINT32_CLASS, mxUINT8_CLASS, mxLOGICAL_CLASS,
                                       mxCHAR_CLASS,    mxCELL_CLASS,  mxSTRUCT_CLASS};
    const int selector = kind & 0x0F;
    return selector <= 8 ? mxDOUBLE_CLASS : others[selector - 9];
}

// A view of `base`'s data from element `offset` on, rows x cols cut to fit;
// nullptr when base holds no such data.
inline mxArray* readView(const mxArray* base, std::size_t offset, std::size_t rows, std::size_t cols)
{
    if (base == nullptr || !mxIsDouble(base) || mxIsComplex(base) || mxIsSparse(base)) {
        return nullptr;
    }
    const std::size_t has = standaloneDataBytes(base) / sizeof(double);
    if (offset >= has || rows == 0 || rows > has - offset) {
        return nullptr;
    }
    cols = std::min(cols, (has - offset) / rows);
    return standaloneCreateView(base, offset, {rows, cols});
}

// One array from the stream. Arrays too large to back are made only when they
// claim more than 2^31-1 elements, which every gateway must refuse unread;
// below that their columns are cut so the data fits.
inline mxArray* readArray(Reader& in, const mxArray* previous = nullptr)
{
    const uint8_t kind = in.byte();
    const bool shaped = (kind & 0x80) != 0;
    const uint8_t shape = shaped ? in.byte() : 0;
    const mxClassID classId = shaped ? mxDOUBLE_CLASS : classOf(kind);
    const bool complex = !shaped && (kind & 0x10) != 0 && classId != mxCELL_CLASS && classId != mxSTRUCT_CLASS;
    const bool sparse = !shaped && (kind & 0x60) == 0x60;
    std::size_t rows = dimension(in.byte());
    std::size_t cols = dimension(in.byte());
    if (shaped && shape % 2 == 1) {
        if (mxArray* view = readView(previous, (shape / 2) % 8, rows, cols)) {
            return view;
        }
    }
    const std::size_t pages = shaped && shape % 2 == 0 ? 1 + (shape / 2) % 4 : 1;
    const bool unaddressable = rows != 0 && cols > 2147483647u / rows / pages;
    if (!unaddressable && rows * cols * pages > kMaxBackedElements) {
        cols = kMaxBackedElements / rows / pages;
    }
    const std::size_t stored = sparse ? std::min<std::size_t>(rows * cols, 8) : 0;
    mxArray* array = pages > 1 ? standaloneCreateDoubleDims({rows, cols, pages}, {}, !unaddressable)
                               : standaloneCreateArray(rows, cols, classId, complex ? mxCOMPLEX : mxREAL, sparse,
                                                       stored, !unaddressable);
    unsigned char* bytes = reinterpret_cast<unsigned char*>(mxGetPr(array));
    const std::size_t dataBytes = standaloneDataBytes(array);
    if (classId == mxDOUBLE_CLASS) {
        double* values = reinterpret_cast<double*>(bytes);
        for (std::size_t i = 0; i < dataBytes / sizeof(double); ++i) {
            const uint8_t selector = in.byte();
            values[i] = selector < 200 ? palette()[selector % palette().size()] : in.raw();
        }
    } else if (classId != mxCELL_CLASS && classId != mxSTRUCT_CLASS) {
        for (std::size_t i = 0; i < dataBytes; ++i) {
            bytes[i] = in.byte();
        }
    }
    return array;
}

// ---- Writing seeds -------------------------------------------------------------

struct Writer {
    std::vector<uint8_t> bytes;
    void byte(uint8_t b) { bytes.push_back(b); }
    void counts(int nlhs, int nrhs)
    {
        byte(static_cast<uint8_t>(nlhs));
        byte(static_cast<uint8_t>(nrhs));
    }
    // A real double matrix of at most 32 rows and columns.
    void doubles(int rows, int cols, const std::vector<double>& values)
    {
        byte(0);
        byte(static_cast<uint8_t>(rows));
        byte(static_cast<uint8_t>(cols));
        for (double value : values) {
            byte(255);
            uint8_t raw[8];
            std::memcpy(raw, &value, sizeof raw);
            for (uint8_t b : raw) {
                byte(b);
            }
        }
    }
    void scalar(double value) { doubles(1, 1, {value}); }
    // A view of the previous input's data from element `offset` (below 8)
    // on, rows by cols (each at most 32), cut to fit.
    void view(int offset, int rows, int cols)
    {
        byte(0x80);
        byte(static_cast<uint8_t>(2 * offset + 1));
        byte(static_cast<uint8_t>(rows));
        byte(static_cast<uint8_t>(cols));
    }
    // A rows x cols x pages double array (pages 2 to 4), every element from
    // palette entry `selector`.
    void pages(int rows, int cols, int pages, uint8_t selector)
    {
        byte(0x80);
        byte(static_cast<uint8_t>(2 * (pages - 1)));
        byte(static_cast<uint8_t>(rows));
        byte(static_cast<uint8_t>(cols));
        bytes.insert(bytes.end(), static_cast<std::size_t>(rows) * cols * pages, selector);
    }
    // An array of another class or kind (rows and cols at most 32), data zero.
    void other(uint8_t kind, int rows, int cols)
    {
        byte(kind);
        byte(static_cast<uint8_t>(rows));
        byte(static_cast<uint8_t>(cols));
        const mxClassID classId = classOf(kind);
        const bool sparse = (kind & 0x60) == 0x60;
        const std::size_t elements = sparse ? std::min(rows * cols, 8) : std::size_t(rows) * cols;
        std::size_t perElement = 0;  // bytes the reader takes for each element
        switch (classId) {
        case mxDOUBLE_CLASS: perElement = 1; break;  // one palette byte: 0 picks 0.0
        case mxSINGLE_CLASS: case mxINT32_CLASS: perElement = 4; break;
        case mxCHAR_CLASS: perElement = 2; break;
        case mxUINT8_CLASS: case mxLOGICAL_CLASS: perElement = 1; break;
        default: perElement = 0; break;
        }
        bytes.insert(bytes.end(), elements * perElement, 0);
    }
};

}  // namespace fuzzinput

#endif
