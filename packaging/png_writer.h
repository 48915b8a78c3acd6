#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A small PNG writer for the icon: 8-bit RGBA, rows filtered, the image data
// squeezed with deflate (fixed Huffman codes and back-references), all written
// here so the build needs no image library.

struct RgbaImage {
    int width;
    int height;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom, R G B A
};

// The CRC-32 of PNG chunks and of zlib's gzip cousin (polynomial 0xEDB88320).
uint32_t crc32_of(const uint8_t* bytes, std::size_t count, uint32_t crc = 0);

// The zlib stream of `data`: header, one deflate block, Adler-32.
std::vector<uint8_t> zlib_compress(const std::vector<uint8_t>& data);

// The whole PNG file of `image`.
std::vector<uint8_t> encode_png(const RgbaImage& image);

// Writes `bytes` to `path`; false when the file cannot be written.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
