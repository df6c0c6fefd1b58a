// Turns the VGA console fonts (gzip'd PSF1 with a Unicode table) into the game's code-page-437
// glyph tables: fontgen <8-line font> <16-line font> <output.cpp>

#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The Unicode code point shown by each code-page-437 character.
constexpr std::array<char32_t, 256> kCp437 = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25B6, 0x25C0, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Older fonts draw the side-pointing triangles as the pointer shapes instead.
const std::map<char32_t, char32_t> kFallbacks = {{0x25B6, 0x25BA}, {0x25C0, 0x25C4}};

constexpr std::uint8_t kPsf1Magic0 = 0x36;
constexpr std::uint8_t kPsf1Magic1 = 0x04;
constexpr std::uint8_t kPsf1Mode512 = 0x01;
constexpr std::uint8_t kPsf1ModeHasTab = 0x02;
constexpr std::uint8_t kPsf1ModeHasSeq = 0x04;
constexpr std::uint16_t kTableSequence = 0xFFFE;
constexpr std::uint16_t kTableGlyphEnd = 0xFFFF;
constexpr std::size_t kHeaderBytes = 4;

struct PsfFont {
    int height = 0;
    Bytes glyphs;                             // `height` bytes per glyph
    std::map<char32_t, std::size_t> glyphOf;  // the first glyph listed for each code point
};

Bytes readGzip(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) throw std::runtime_error("cannot open " + path);
    Bytes bytes;
    std::array<std::uint8_t, 4096> buffer;
    int n = 0;
    while ((n = gzread(in, buffer.data(), buffer.size())) > 0) {
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
    }
    gzclose(in);
    if (n < 0) throw std::runtime_error("cannot decompress " + path);
    return bytes;
}

// Reads the table after the glyphs: single code points per glyph, then sequences to skip.
std::map<char32_t, std::size_t> readUnicodeTable(const Bytes& bytes, std::size_t offset,
                                                 std::size_t glyphCount) {
    std::map<char32_t, std::size_t> glyphOf;
    std::size_t glyph = 0;
    bool inSequence = false;
    for (std::size_t i = offset; i + 1 < bytes.size() && glyph < glyphCount; i += 2) {
        const std::uint16_t value = static_cast<std::uint16_t>(bytes[i] | bytes[i + 1] << 8);
        if (value == kTableGlyphEnd) {
            ++glyph;
            inSequence = false;
        } else if (value == kTableSequence) {
            inSequence = true;
        } else if (!inSequence) {
            glyphOf.emplace(value, glyph);
        }
    }
    return glyphOf;
}

PsfFont readPsf1(const std::string& path, int expectedHeight) {
    const Bytes bytes = readGzip(path);
    if (bytes.size() < kHeaderBytes || bytes[0] != kPsf1Magic0 || bytes[1] != kPsf1Magic1) {
        throw std::runtime_error(path + " is not a PSF1 font");
    }
    const std::uint8_t mode = bytes[2];
    PsfFont font;
    font.height = bytes[3];
    if (font.height != expectedHeight) {
        throw std::runtime_error(path + " has " + std::to_string(font.height) +
                                 "-line glyphs, expected " + std::to_string(expectedHeight));
    }
    if (!(mode & (kPsf1ModeHasTab | kPsf1ModeHasSeq))) {
        throw std::runtime_error(path + " has no Unicode table");
    }
    const std::size_t glyphCount = (mode & kPsf1Mode512) ? 512 : 256;
    const std::size_t glyphBytes = glyphCount * static_cast<std::size_t>(font.height);
    if (bytes.size() < kHeaderBytes + glyphBytes) throw std::runtime_error(path + " is truncated");
    font.glyphs.assign(bytes.begin() + kHeaderBytes, bytes.begin() + kHeaderBytes + glyphBytes);
    font.glyphOf = readUnicodeTable(bytes, kHeaderBytes + glyphBytes, glyphCount);
    return font;
}

const std::size_t* findGlyph(const PsfFont& font, char32_t codePoint) {
    auto found = font.glyphOf.find(codePoint);
    if (found != font.glyphOf.end()) return &found->second;
    auto fallback = kFallbacks.find(codePoint);
    if (fallback == kFallbacks.end()) return nullptr;
    found = font.glyphOf.find(fallback->second);
    return found != font.glyphOf.end() ? &found->second : nullptr;
}

// The font's glyphs rearranged into code-page-437 order; characters it lacks stay blank.
Bytes cp437Glyphs(const PsfFont& font) {
    const std::size_t height = static_cast<std::size_t>(font.height);
    Bytes table(kCp437.size() * height, 0);
    for (std::size_t code = 1; code < kCp437.size(); ++code) {  // character 0 is always blank
        const std::size_t* glyph = findGlyph(font, kCp437[code]);
        if (!glyph) continue;
        const auto from = font.glyphs.begin() + static_cast<std::ptrdiff_t>(*glyph * height);
        std::copy(from, from + static_cast<std::ptrdiff_t>(height), table.begin() + code * height);
    }
    return table;
}

void writeTable(std::ostream& out, const char* name, int height, const Bytes& table) {
    out << "const std::array<std::uint8_t, 256 * " << height << "> " << name << " = {\n";
    char hex[8];
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::snprintf(hex, sizeof hex, "0x%02X,", table[i]);
        out << (i % static_cast<std::size_t>(height) == 0 ? "    " : " ") << hex;
        if ((i + 1) % static_cast<std::size_t>(height) == 0) out << "  // " << i / height << "\n";
    }
    out << "};\n\n";
}

void writeSource(const std::string& path, const Bytes& font8, const Bytes& font16) {
    std::ofstream out(path);
    out << "// Generated by fontgen from the VGA console fonts; do not edit.\n\n"
        << "#include \"platform/vga_font.h\"\n\nnamespace sk {\n\n";
    writeTable(out, "kVgaFont8x8", 8, font8);
    writeTable(out, "kVgaFont8x16", 16, font16);
    out << "}  // namespace sk\n";
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fontgen <8-line font.psf.gz> <16-line font.psf.gz> <output.cpp>\n";
        return 1;
    }
    try {
        const Bytes font8 = cp437Glyphs(readPsf1(argv[1], 8));
        const Bytes font16 = cp437Glyphs(readPsf1(argv[2], 16));
        writeSource(argv[3], font8, font16);
    } catch (const std::exception& e) {
        std::cerr << "fontgen: " << e.what() << "\n";
        std::remove(argv[3]);  // leave no stale or partial source behind for the build
        return 1;
    }
    return 0;
}
