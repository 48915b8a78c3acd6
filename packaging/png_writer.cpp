/*
 * Turns RGBA pixels into the bytes of a PNG and writes byte vectors to disk. encode_png sends the
 * image through filtered_rows, then zlib_compress, and put_chunk frames each piece with its length
 * and checksum. The compressed bits of one stream all pass through a single BitWriter, which holds
 * the unfinished byte between calls, so their order is the order of the calls and finish comes
 * last. Nothing is kept between calls from outside: each one builds its own tables and buffers.
 */
#include "png_writer.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

namespace {

// ---- deflate with the fixed Huffman codes of RFC 1951, section 3.2.6 ----

constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 258;
constexpr std::size_t WINDOW_BYTES = 32768;
constexpr int MAX_CHAIN_STEPS = 128;  // enough for icons; they are small
constexpr int HASH_BITS = 15;

// Entry i belongs to length symbol 257 + i and covers the lengths from its base up to what its
// extra bits can add.
constexpr std::array<uint16_t, 29> LENGTH_BASE = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                                  15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                                  67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> LENGTH_EXTRA_BITS = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<uint16_t, 30> DISTANCE_BASE = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<uint8_t, 30> DISTANCE_EXTRA_BITS = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                         4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                         9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Between calls count is 0 to 7, so a put of up to 25 bits fits the buffer. A value must have no
// bits set above its stated width, or they would spill into the next one.
struct BitWriter {
    std::vector<uint8_t>& out;
    uint32_t buffer = 0;
    int count = 0;

    // Values go in least significant bit first, as deflate packs them.
    void put(uint32_t value, int bits) {
        buffer |= value << count;
        count += bits;
        while (count >= 8) {
            out.push_back(static_cast<uint8_t>(buffer));
            buffer >>= 8;
            count -= 8;
        }
    }
    // Huffman codes go in most significant bit first.
    void put_code(uint32_t code, int bits) {
        // Symbol 257 has the 7-bit code 0000001, which becomes 1000000 here, so that put sends its
        // top bit first.
        uint32_t reversed = 0;
        for (int i = 0; i < bits; ++i) reversed |= ((code >> i) & 1u) << (bits - 1 - i);
        put(reversed, bits);
    }
    // Pads the last byte with zero bits; without this call up to 7 bits would be lost.
    void finish() {
        if (count > 0) out.push_back(static_cast<uint8_t>(buffer));
        buffer = 0;
        count = 0;
    }
};

// Symbols 0 to 255 are literal bytes, 256 ends the block and 257 to 285 are match lengths. The
// letter A, 65, goes out as 0x71 in 8 bits.
void put_literal_or_length(BitWriter& bits, int symbol) {
    if (symbol < 144) {
        bits.put_code(0x30 + symbol, 8);
    } else if (symbol < 256) {
        bits.put_code(0x190 + (symbol - 144), 9);
    } else if (symbol < 280) {
        bits.put_code(symbol - 256, 7);
    } else {
        bits.put_code(0xC0 + (symbol - 280), 8);
    }
}

// Needs a length of 3 to 258 and a distance of 1 to 32768, or the searches run off their tables.
// Length 20 at distance 100 gives symbol 269 with 1 in two extra bits, then distance code 13 with
// 3 in five.
void put_match(BitWriter& bits, int length, int distance) {
    // Searching from the top gives length 258 its own last entry, which needs no extra bits.
    int l = 28;
    while (LENGTH_BASE[l] > length) --l;
    put_literal_or_length(bits, 257 + l);
    bits.put(length - LENGTH_BASE[l], LENGTH_EXTRA_BITS[l]);
    int d = 29;
    while (DISTANCE_BASE[d] > distance) --d;
    bits.put_code(d, 5);
    bits.put(distance - DISTANCE_BASE[d], DISTANCE_EXTRA_BITS[d]);
}

// Reads three bytes, so the caller must check that at + 2 is still inside the data.
uint32_t hash_at(const std::vector<uint8_t>& data, std::size_t at) {
    const uint32_t v = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16);
    return (v * 2654435761u) >> (32 - HASH_BITS);
}

// One final block with fixed codes; greedy matching over hash chains.
void deflate_fixed(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
    BitWriter bits{out};
    bits.put(1, 1);  // the final block
    bits.put(1, 2);  // fixed Huffman codes

    // head holds the latest position for each hash, and previous links a position to the one
    // before it with the same hash; -1 ends a chain.
    std::vector<int64_t> head(std::size_t{1} << HASH_BITS, -1);
    std::vector<int64_t> previous(WINDOW_BYTES, -1);
    auto remember = [&](std::size_t at) {
        if (at + MIN_MATCH > data.size()) return;
        const uint32_t h = hash_at(data, at);
        previous[at % WINDOW_BYTES] = head[h];
        head[h] = static_cast<int64_t>(at);
    };

    std::size_t at = 0;
    while (at < data.size()) {
        int best_length = 0;
        std::size_t best_distance = 0;
        if (at + MIN_MATCH <= data.size()) {
            const std::size_t limit = std::min<std::size_t>(MAX_MATCH, data.size() - at);
            int64_t candidate = head[hash_at(data, at)];
            for (int step = 0; candidate >= 0 && step < MAX_CHAIN_STEPS; ++step) {
                const std::size_t from = static_cast<std::size_t>(candidate);
                // Chains run from newer to older, so the rest is too far as well. Within the
                // window, the slot in previous has not yet been reused by a later position.
                if (at - from > WINDOW_BYTES) break;
                // Equal hashes don't prove equal bytes, so they are compared. A match may run on
                // into the bytes it produces: "aaaa" becomes one literal and a match of length 3
                // at distance 1.
                std::size_t length = 0;
                while (length < limit && data[from + length] == data[at + length]) ++length;
                // Only a longer match replaces the best, so among equals the nearest stays.
                if (static_cast<int>(length) > best_length) {
                    best_length = static_cast<int>(length);
                    best_distance = at - from;
                    if (length == limit) break;
                }
                candidate = previous[from % WINDOW_BYTES];
            }
        }
        if (best_length >= MIN_MATCH) {
            put_match(bits, best_length, static_cast<int>(best_distance));
            // Positions inside the match are entered too, so that later matches can start there.
            for (int i = 0; i < best_length; ++i) remember(at + i);
            at += best_length;
        } else {
            put_literal_or_length(bits, data[at]);
            remember(at);
            ++at;
        }
    }
    // Empty input also gets this symbol, giving the two bytes 0x03 0x00.
    put_literal_or_length(bits, 256);  // end of block
    bits.finish();
}

uint32_t adler32_of(const std::vector<uint8_t>& data) {
    constexpr uint32_t MODULUS = 65521;  // the largest prime below 2^16
    uint32_t a = 1;
    uint32_t b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % MODULUS;
        b = (b + a) % MODULUS;
    }
    return (b << 16) | a;
}

void put_u32_big_endian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

void put_chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
    put_u32_big_endian(out, static_cast<uint32_t>(body.size()));
    // An offset, because the inserts may move the vector's storage. The checksum covers type and
    // body, but not the length.
    const std::size_t type_at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put_u32_big_endian(out, crc32_of(out.data() + type_at, out.size() - type_at));
}

// Ties go to left, then up; a PNG decoder resolves them in the same order, so changing it would
// corrupt the picture.
int paeth_predictor(int left, int up, int up_left) {
    const int estimate = left + up - up_left;
    const int to_left = std::abs(estimate - left);
    const int to_up = std::abs(estimate - up);
    const int to_up_left = std::abs(estimate - up_left);
    if (to_left <= to_up && to_left <= to_up_left) return left;
    return to_up <= to_up_left ? up : up_left;
}

// The rows, each with the filter whose bytes add up smallest (as signed
// values), the usual rule of thumb for what deflate squeezes best.
std::vector<uint8_t> filtered_rows(const RgbaImage& image) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 4;
    std::vector<uint8_t> out;
    std::vector<uint8_t> trial(stride);
    std::vector<uint8_t> best(stride);
    for (int y = 0; y < image.height; ++y) {
        const uint8_t* row = image.pixels.data() + y * stride;
        const uint8_t* above = y > 0 ? row - stride : nullptr;
        long best_cost = -1;
        uint8_t best_filter = 0;
        for (uint8_t filter = 0; filter <= 4; ++filter) {
            long cost = 0;
            for (std::size_t i = 0; i < stride; ++i) {
                // Neighbours are the unfiltered bytes of the same channel, four bytes back; those
                // outside the image count as 0.
                const int left = i >= 4 ? row[i - 4] : 0;
                const int up = above ? above[i] : 0;
                const int up_left = (above && i >= 4) ? above[i - 4] : 0;
                const int predictions[5] = {0, left, up, (left + up) / 2,
                                            paeth_predictor(left, up, up_left)};
                // Wraps modulo 256, which the decoder undoes by adding: 2 minus a prediction of 5
                // is stored as 253 and costs 3.
                trial[i] = static_cast<uint8_t>(row[i] - predictions[filter]);
                cost += std::abs(static_cast<int8_t>(trial[i]));
            }
            if (best_cost < 0 || cost < best_cost) {
                best_cost = cost;
                best_filter = filter;
                // trial now holds the old best row, which the next filter overwrites completely.
                best.swap(trial);
            }
        }
        out.push_back(best_filter);
        out.insert(out.end(), best.begin(), best.end());
    }
    return out;
}

}  // namespace

// Passing an earlier result as crc continues that checksum, since the first complement undoes the
// last one.
uint32_t crc32_of(const uint8_t* bytes, std::size_t count, uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < count; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out = {0x78, 0x01};  // deflate, 32 KiB window; 0x7801 is a multiple of 31
    deflate_fixed(data, out);
    // The checksum is taken over the uncompressed data.
    put_u32_big_endian(out, adler32_of(data));
    return out;
}

std::vector<uint8_t> encode_png(const RgbaImage& image) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    put_u32_big_endian(header, static_cast<uint32_t>(image.width));
    put_u32_big_endian(header, static_cast<uint32_t>(image.height));
    header.push_back(8);  // bits per channel
    header.push_back(6);  // colour type: RGB with alpha
    header.push_back(0);  // deflate
    header.push_back(0);  // adaptive filtering per row
    header.push_back(0);  // not interlaced
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", zlib_compress(filtered_rows(image)));
    put_chunk(out, "IEND", {});
    return out;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so the file is closed even after a short write; its own failure counts,
    // as buffered bytes may only be written then.
    return std::fclose(file) == 0 && written;
}
