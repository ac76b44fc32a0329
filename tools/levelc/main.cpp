// levelc LEVELS.TXT OUTPUT: checks the level pictures and writes them as the
// 7,200-byte level table, 50 entries of 144 cell codes, row by row.
//
// The source holds, per level, a line "level N name" and 12 rows of 12
// hexadecimal digits 1 to f. Blank lines and lines starting with # are
// skipped. Any fault stops the build with the file name and line number.
#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kLevels = 50;
constexpr int kCells = 12;
constexpr std::size_t kMaxDistinctBlocks = 21;

struct Level {
    int line = 0;
    std::string name;
    std::vector<uint8_t> codes;  // row by row
};

class Failure {
public:
    Failure(std::string file, int line, std::string message)
        : text_(file + ":" + std::to_string(line) + ": " + message) {}
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Returns -1 for a character that is no hex digit, so the caller can tell it from a valid 0.
// Capitals count too: both 'b' and 'B' give 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Cuts the 12 by 12 picture into 36 blocks of 2 by 2 cells and lets the set drop repeats. Block by
// = 2, bx = 4 reads cells 28, 29, 40 and 41. It indexes without checks, so the codes must already
// hold all 144 cells.
std::size_t DistinctBlocks(const std::vector<uint8_t>& codes) {
    std::set<std::array<uint8_t, 4>> blocks;
    for (int by = 0; by < kCells; by += 2) {
        for (int bx = 0; bx < kCells; bx += 2) {
            blocks.insert({codes[by * kCells + bx], codes[by * kCells + bx + 1], codes[(by + 1) * kCells + bx],
                           codes[(by + 1) * kCells + bx + 1]});
        }
    }
    return blocks.size();
}

// A header line opens a level and each row after it appends to the last level opened. The first
// fault throws, so a returned vector holds exactly 50 levels of 144 codes, each from 1 to 15.
std::vector<Level> ReadLevels(const std::string& file, std::istream& in) {
    std::vector<Level> levels;
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        // getline cuts at the newline only; with CRLF line ends the '\r' left over would make a
        // blank line non-empty and a row 13 characters long.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (text.empty() || text[0] == '#') continue;
        if (text.rfind("level ", 0) == 0) {
            // A level's row count is known only when the next header arrives, so the previous
            // level is checked here and the last one after the loop. Codes are added in whole
            // rows, so the division by 12 is exact.
            if (!levels.empty() && levels.back().codes.size() != kCells * kCells) {
                throw Failure(file, line,
                              "level " + std::to_string(levels.size()) + " has " +
                                  std::to_string(levels.back().codes.size() / kCells) + " rows; it needs 12");
            }
            std::istringstream header(text.substr(6));
            int number = 0;
            Level level;
            level.line = line;
            if (!(header >> number)) throw Failure(file, line, "expected \"level N name\"");
            // When nothing follows the number, getline fails and the name stays empty, which the
            // check below reports.
            std::getline(header >> std::ws, level.name);
            // Numbers must run from 1 without gaps or repeats: with two levels stored, only 3 is
            // accepted.
            if (number != static_cast<int>(levels.size()) + 1) {
                throw Failure(file, line,
                              "level " + std::to_string(number) + " where level " + std::to_string(levels.size() + 1) +
                                  " was expected");
            }
            if (level.name.empty()) throw Failure(file, line, "level " + std::to_string(number) + " has no name");
            levels.push_back(level);
            continue;
        }
        if (levels.empty()) throw Failure(file, line, "picture row before the first \"level N name\" line");
        Level& level = levels.back();
        if (level.codes.size() == kCells * kCells) {
            throw Failure(file, line, "level " + std::to_string(levels.size()) + " has more than 12 rows");
        }
        if (text.size() != kCells) {
            throw Failure(file, line, "a row needs 12 digits, this one has " + std::to_string(text.size()));
        }
        for (char c : text) {
            const int code = HexValue(c);
            if (code < 0) throw Failure(file, line, std::string("'") + c + "' is not a hexadecimal digit");
            if (code == 0) throw Failure(file, line, "code 0 is reserved for the gap; use 1 to f");
            level.codes.push_back(static_cast<uint8_t>(code));
        }
    }
    if (!levels.empty() && levels.back().codes.size() != kCells * kCells) {
        throw Failure(file, line,
                      "level " + std::to_string(levels.size()) + " has " +
                          std::to_string(levels.back().codes.size() / kCells) + " rows; it needs 12");
    }
    if (levels.size() != kLevels) {
        throw Failure(file, line, std::to_string(levels.size()) + " levels; the game needs exactly 50");
    }
    // These checks need complete pictures, so they run last and report the level's stored header
    // line instead of the last line read.
    for (std::size_t n = 0; n < levels.size(); ++n) {
        const std::size_t distinct = DistinctBlocks(levels[n].codes);
        const std::string which = "level " + std::to_string(n + 1) + " (" + levels[n].name + ")";
        // 36 also exceeds the limit of 21, so this test comes first to give the more specific
        // message.
        if (distinct == 36) {
            throw Failure(file, levels[n].line, which + " repeats no block, so some scrambles cannot be solved");
        }
        if (distinct > kMaxDistinctBlocks) {
            throw Failure(file, levels[n].line,
                          which + " has " + std::to_string(distinct) + " different blocks; at most 21 are allowed");
        }
    }
    return levels;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: levelc LEVELS.TXT OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::cerr << "levelc: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::vector<Level> levels;
    try {
        levels = ReadLevels(argv[1], in);
    } catch (const Failure& failure) {
        std::cerr << failure.text() << "\n";
        return 1;
    }
    // Opened only after the source has passed, so a faulty source leaves an earlier output
    // untouched. Binary mode matters because code 10 is the newline byte, which text mode on
    // Windows would expand to two bytes.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    for (const Level& level : levels) {
        out.write(reinterpret_cast<const char*>(level.codes.data()), static_cast<std::streamsize>(level.codes.size()));
    }
    // Closing flushes the buffered bytes, so a write error may show only now; the stream is tested
    // afterwards and an incomplete table is removed.
    out.close();
    if (!out) {
        std::cerr << "levelc: cannot write " << argv[2] << "\n";
        std::remove(argv[2]);
        return 1;
    }
    return 0;
}
