/*
 * Reads song source text into a Song in one pass over its lines. The constructor cuts the text
 * into numbered word lists; run() then picks each statement by its first word and hands the larger
 * ones to a parse method. block() moves the same pos_ past the body of an instrument, pattern or
 * order. Names are looked up in maps that fill as definitions are met, so chords, instruments,
 * drums and patterns must be defined above the lines that use them. Malformed input ends in a
 * SongError, with the line number where a line is at fault.
 */
#include "SongParser.h"

#include <charconv>
#include <map>
#include <sstream>

namespace songc {

namespace {

// One source line that holds words. The parser stores no line without words, so words[0] can be
// read without a check. The number counts from 1 and serves the error messages.
struct Line {
    int number;
    std::vector<std::string> words;
};

// Splits into words; a quoted text is one word (quotes kept), and a word
// that starts with '#' begins a comment.
std::vector<std::string> SplitWords(const std::string& text, int lineNumber) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        // '\r' counts as a space because getline leaves it at the end of lines from Windows text
        // files.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // Reached only where a word would start, so the sharp in c#4 stays part of its note.
            break;
        } else if (c == '"') {
            const std::size_t end = text.find('"', i + 1);
            if (end == std::string::npos) {
                throw SongError("line " + std::to_string(lineNumber) + ": unterminated text");
            }
            // Keeping both quotes lets text() tell a quoted "30" from a plain 30. The next word
            // may follow the closing quote without a space.
            words.push_back(text.substr(i, end - i + 1));
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r') ++end;
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

class Parser {
public:
    explicit Parser(const std::string& text) {
        std::istringstream in(text);
        std::string raw;
        int number = 0;
        while (std::getline(in, raw)) {
            // Counted before empty lines are dropped, so messages give the line number of the
            // source text.
            ++number;
            auto words = SplitWords(raw, number);
            if (!words.empty()) lines_.push_back({number, std::move(words)});
        }
    }

    Song run() {
        while (pos_ < lines_.size()) {
            const Line& line = lines_[pos_++];
            const std::string& key = line.words[0];
            if (key == "title" || key == "author" || key == "comment") {
                expectCount(line, 2);
                std::string& field = key == "title" ? song_.title : key == "author" ? song_.author : song_.comment;
                field = text(line, line.words[1]);
            } else if (key == "clock") {
                expectCount(line, 2);
                song_.clockHz = static_cast<uint32_t>(number(line, line.words[1], 1000000, 4000000));
            } else if (key == "rate") {
                expectCount(line, 2);
                song_.frameRate = number(line, line.words[1], 1, 1000);
            } else if (key == "step") {
                expectCount(line, 2);
                song_.framesPerStep = number(line, line.words[1], 1, 255);
            } else if (key == "bar") {
                expectCount(line, 2);
                song_.stepsPerBar = number(line, line.words[1], 1, 256);
            } else if (key == "chord") {
                parseChord(line);
            } else if (key == "instrument") {
                parseInstrument(line);
            } else if (key == "drum") {
                parseDrum(line);
            } else if (key == "pattern") {
                parsePattern(line);
            } else if (key == "order") {
                parseOrder(line);
            } else {
                fail(line, "unknown statement '" + key + "'");
            }
        }
        if (song_.bars.empty()) throw SongError("the song has no order");
        // Moves the song out, so a Parser can run only once; ParseSong makes a new one for each
        // text.
        return std::move(song_);
    }

private:
    [[noreturn]] static void fail(const Line& line, const std::string& message) {
        throw SongError("line " + std::to_string(line.number) + ": " + message);
    }

    static void expectCount(const Line& line, std::size_t count) {
        if (line.words.size() != count) {
            fail(line, "'" + line.words[0] + "' takes " + std::to_string(count - 1) + " value(s)");
        }
    }

    static std::string text(const Line& line, const std::string& word) {
        // SplitWords guarantees the closing quote of a word that opens with one, so only the front
        // is tested. A pair of quotes with nothing between gives an empty text.
        if (word.size() < 2 || word.front() != '"') fail(line, "expected a quoted text");
        return word.substr(1, word.size() - 2);
    }

    static int number(const Line& line, const std::string& word, int low, int high) {
        int value = 0;
        const char* first = word.data();
        // from_chars takes a leading '-' but no '+', so the plus of +12 is stepped over.
        if (!word.empty() && word[0] == '+') ++first;
        const auto [end, error] = std::from_chars(first, word.data() + word.size(), value);
        // The end test refuses trailing characters, as in 12x. A value too large for int also
        // lands here rather than in the range message.
        if (error != std::errc() || end != word.data() + word.size()) fail(line, "'" + word + "' is not a number");
        if (value < low || value > high) {
            fail(line, "'" + word + "' is outside " + std::to_string(low) + " ... " + std::to_string(high));
        }
        return value;
    }

    // Names exclude the characters that step() and patternRef() split at, such as ':', '@', '*',
    // '+' and '-', so a name can be cut out of a longer word without doubt about where it ends.
    static bool isName(const std::string& word) {
        if (word.empty()) return false;
        for (char c : word) {
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) return false;
        }
        return true;
    }

    static std::string name(const Line& line, const std::string& word) {
        if (!isName(word)) fail(line, "'" + word + "' is no name (use letters, digits and _)");
        return word;
    }

    // Lines up to the closing "end".
    std::vector<const Line*> block(const Line& opening) {
        // The pointers stay valid because lines_ does not change after the constructor. Blocks do
        // not nest: without an 'end', the statements that follow are taken as body lines up to the
        // next 'end'.
        std::vector<const Line*> body;
        while (pos_ < lines_.size()) {
            const Line& line = lines_[pos_++];
            if (line.words[0] == "end" && line.words.size() == 1) return body;
            body.push_back(&line);
        }
        fail(opening, "'" + opening.words[0] + "' has no 'end'");
    }

    void parseChord(const Line& line) {
        if (line.words.size() < 3) fail(line, "a chord needs a name and intervals");
        const std::string chordName = name(line, line.words[1]);
        std::vector<int> intervals;
        for (std::size_t i = 2; i < line.words.size(); ++i) intervals.push_back(number(line, line.words[i], -24, 24));
        if (!chords_.emplace(chordName, intervals).second) fail(line, "chord '" + chordName + "' is defined twice");
    }

    static int mixerValue(const Line& line, const std::string& word) {
        if (word == "t") return MixTone;
        if (word == "n") return MixNoise;
        if (word == "tn") return MixTone | MixNoise;
        if (word == "-") return 0;
        fail(line, "mixer values are t, n, tn or -, not '" + word + "'");
    }

    // The words after the field name are values, with '|' marking where the loop starts. 'volume
    // 15 12 | 10 9' gives the values 15, 12, 10, 9 and loopStart 2. For mixer tables low and high
    // are not used.
    FrameTable table(const Line& line, int low, int high, bool mixer) {
        FrameTable result;
        for (std::size_t i = 1; i < line.words.size(); ++i) {
            const std::string& word = line.words[i];
            if (word == "|") {
                if (result.loopStart >= 0) fail(line, "a table has one loop mark at most");
                result.loopStart = static_cast<int>(result.values.size());
            } else {
                result.values.push_back(mixer ? mixerValue(line, word) : number(line, word, low, high));
            }
        }
        if (result.values.empty()) fail(line, "'" + line.words[0] + "' has no values");
        // A mark in last place leaves loopStart equal to the number of values, with nothing to
        // repeat.
        if (result.loopStart == static_cast<int>(result.values.size()))
            fail(line, "the loop mark needs values after it");
        return result;
    }

    void parseInstrument(const Line& line) {
        expectCount(line, 2);
        Instrument instrument;
        instrument.name = name(line, line.words[1]);
        if (instrumentIndex_.count(instrument.name))
            fail(line, "instrument '" + instrument.name + "' is defined twice");
        for (const Line* field : block(line)) {
            const std::string& key = field->words[0];
            if (key == "volume") {
                instrument.volume = table(*field, 0, 15, false);
            } else if (key == "arpeggio") {
                instrument.arpeggio = table(*field, -48, 48, false);
            } else if (key == "mixer") {
                instrument.mixer = table(*field, 0, 0, true);
            } else if (key == "noise") {
                instrument.noise = table(*field, 3, 31, false);
            } else if (key == "pitch") {
                instrument.pitch = table(*field, -2400, 2400, false);
            } else if (key == "vibrato") {
                expectCount(*field, 4);
                instrument.vibratoDelay = number(*field, field->words[1], 0, 1000);
                instrument.vibratoDepth = number(*field, field->words[2], 0, 200);
                // The sequencer's Triangle() divides by the period, so it must not be 0. The depth
                // is in cents, 200 being two semitones.
                instrument.vibratoPeriod = number(*field, field->words[3], 2, 200);
            } else if (key == "glide") {
                expectCount(*field, 2);
                instrument.glideFrames = number(*field, field->words[1], 1, 200);
            } else if (key == "buzz") {
                expectCount(*field, 2);
                instrument.buzzShape = number(*field, field->words[1], 8, 15);
            } else {
                fail(*field, "unknown instrument field '" + key + "'");
            }
        }
        // The volume table is required; the sequencer also takes its length as the length of a
        // drum.
        if (instrument.volume.empty()) fail(line, "instrument '" + instrument.name + "' has no volume table");
        // The size before push_back is the index the instrument is about to get. Entries are only
        // appended, so stored indices stay right.
        instrumentIndex_[instrument.name] = static_cast<int>(song_.instruments.size());
        song_.instruments.push_back(std::move(instrument));
    }

    int instrumentNamed(const Line& line, const std::string& word) const {
        const auto found = instrumentIndex_.find(word);
        if (found == instrumentIndex_.end()) fail(line, "no instrument '" + word + "'");
        return found->second;
    }

    // Note names: a letter, '#' or 'b', an octave; c4 is MIDI note 60.
    static int noteNumber(const Line& line, const std::string& word) {
        static const int semitones[] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
        if (word.size() < 2 || word[0] < 'a' || word[0] > 'g') fail(line, "'" + word + "' is no note");
        int note = semitones[word[0] - 'a'];
        std::size_t i = 1;
        // 'b' is a note letter as well as the flat sign. The first character is always the letter,
        // so bb3 is 11 - 1 + 48 = 58, while b3 is 59.
        if (word[i] == '#') {
            ++note;
            ++i;
        } else if (word[i] == 'b' && i + 1 < word.size()) {
            --note;
            ++i;
        }
        if (i + 1 != word.size() || word[i] < '0' || word[i] > '8') fail(line, "'" + word + "' is no note");
        // Octave 0 starts at 12, so c4 is 0 + 12 * 5 = 60. The accidental does not change the
        // octave: cb4 is 59, the same pitch as b3.
        return note + 12 * (word[i] - '0' + 1);
    }

    void parseDrum(const Line& line) {
        expectCount(line, 4);
        Drum drum;
        drum.name = name(line, line.words[1]);
        if (drumIndex_.count(drum.name)) fail(line, "drum '" + drum.name + "' is defined twice");
        drum.instrument = instrumentNamed(line, line.words[2]);
        // The sequencer plays this note as given; an order row's transposition does not reach
        // drums.
        drum.note = noteNumber(line, line.words[3]);
        drumIndex_[drum.name] = static_cast<int>(song_.drums.size());
        song_.drums.push_back(drum);
    }

    // [~]NOTE[:CHORD][@INSTRUMENT][*DRUM], '.' (hold) or '-' (rest), each
    // optionally followed by *DRUM; a bare *DRUM holds the note under it.
    Step step(const Line& line, std::string word) const {
        Step result;
        // Suffixes are cut from the right, as each name runs to the end of what is left.
        // ~c4:min@lead*kick loses kick, the ~, lead and min in turn, which leaves c4 for
        // noteNumber().
        const std::size_t star = word.find('*');
        if (star != std::string::npos) {
            const std::string drumName = word.substr(star + 1);
            const auto found = drumIndex_.find(drumName);
            if (found == drumIndex_.end()) fail(line, "no drum '" + drumName + "'");
            result.drum = found->second;
            word.resize(star);
        }
        // By now a bare *kick has become an empty word, so it acts like .*kick: the drum starts
        // and the note goes on under it.
        if (word.empty() || word == ".") return result;
        if (word == "-") {
            result.kind = Step::Rest;
            return result;
        }
        result.kind = Step::Note;
        if (word[0] == '~') {
            result.glide = true;
            word.erase(0, 1);
        }
        const std::size_t at = word.find('@');
        if (at != std::string::npos) {
            result.instrument = instrumentNamed(line, word.substr(at + 1));
            word.resize(at);
        }
        const std::size_t colon = word.find(':');
        if (colon != std::string::npos) {
            const std::string chordName = word.substr(colon + 1);
            const auto found = chords_.find(chordName);
            if (found == chords_.end()) fail(line, "no chord '" + chordName + "'");
            result.chord = found->second;
            word.resize(colon);
        }
        result.note = noteNumber(line, word);
        return result;
    }

    void parsePattern(const Line& line) {
        expectCount(line, 3);
        Pattern pattern;
        pattern.name = name(line, line.words[1]);
        if (patternIndex_.count(pattern.name)) fail(line, "pattern '" + pattern.name + "' is defined twice");
        // Used where neither the step nor the order row names an instrument.
        pattern.instrument = instrumentNamed(line, line.words[2]);
        for (const Line* row : block(line)) {
            for (const std::string& word : row->words) {
                // Here '|' is only a visual divider, unlike the loop mark in tables.
                if (word != "|") pattern.steps.push_back(step(*row, word));
            }
        }
        // Only the total counts, so the steps may be spread over the rows in any way.
        if (static_cast<int>(pattern.steps.size()) != song_.stepsPerBar) {
            fail(line, "pattern '" + pattern.name + "' has " + std::to_string(pattern.steps.size()) + " steps, not " +
                           std::to_string(song_.stepsPerBar));
        }
        patternIndex_[pattern.name] = static_cast<int>(song_.patterns.size());
        song_.patterns.push_back(std::move(pattern));
    }

    // NAME, NAME+N or NAME-N (transposed by N semitones), each optionally
    // followed by @INSTRUMENT, or '-' for silence.
    PatternRef patternRef(const Line& line, std::string word) const {
        PatternRef ref;
        if (word == "-") return ref;
        const std::size_t at = word.find('@');
        if (at != std::string::npos) {
            ref.instrument = instrumentNamed(line, word.substr(at + 1));
            word.resize(at);
        }
        // Pattern names hold neither sign, so the first one starts the transposition. bass-5
        // splits into bass and -5; without a sign, substr takes the whole word.
        const std::size_t sign = word.find_first_of("+-");
        const std::string patternName = word.substr(0, sign);
        const auto found = patternIndex_.find(patternName);
        if (found == patternIndex_.end()) fail(line, "no pattern '" + patternName + "'");
        ref.pattern = found->second;
        if (sign != std::string::npos) ref.transpose = number(line, word.substr(sign), -48, 48);
        return ref;
    }

    void parseOrder(const Line& line) {
        expectCount(line, 1);
        if (!song_.bars.empty()) fail(line, "the song has one order");
        for (const Line* row : block(line)) {
            std::size_t count = row->words.size();
            int repeats = 1;
            // The last word is a repeat count only when three others come before it, so a pattern
            // named x4 still works in third place.
            if (count == VoiceCount + 1 && row->words.back().size() > 1 && row->words.back()[0] == 'x') {
                repeats = number(*row, row->words.back().substr(1), 1, 1000);
                --count;
            }
            if (count != VoiceCount) fail(*row, "an order row names 3 patterns and an optional xN");
            Bar bar;
            for (int v = 0; v < VoiceCount; ++v) bar.voices[v] = patternRef(*row, row->words[v]);
            for (int r = 0; r < repeats; ++r) song_.bars.push_back(bar);
        }
    }

    std::vector<Line> lines_;
    std::size_t pos_ = 0;
    Song song_;
    // Gives the intervals themselves; the maps below give positions in the song_ vector of their
    // kind instead.
    std::map<std::string, std::vector<int>> chords_;
    std::map<std::string, int> instrumentIndex_;
    std::map<std::string, int> drumIndex_;
    std::map<std::string, int> patternIndex_;
};

}  // namespace

Song ParseSong(const std::string& text) { return Parser(text).run(); }

}  // namespace songc
