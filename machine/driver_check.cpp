/*
 * Reads a driver into a plan and collects warnings about things that load without complaint but
 * look like mistakes. checkDriver calls readDriverPlan first and stops at a refusal; after that
 * the checks append sentences to one shared list through warn. Some work on the plan alone, where
 * offsets and sizes are already numbers, and others walk a section's tokens again because they
 * judge the words as written. These walks step through the file by position, so they need a plan
 * accepted from the same file.
 */
#include "machine/driver_check.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <utility>

#include "machine/cps_driver.h"
#include "machine/memory_map.h"

namespace {

using Warnings = std::vector<std::string>;

// A hostile driver gives a bounded list.
constexpr size_t MAX_WARNINGS = 100;

// Past MAX_WARNINGS the text is dropped silently, so a caller need not watch the list's length.
void warn(Warnings& warnings, std::string text) {
  if (warnings.size() < MAX_WARNINGS) warnings.push_back(std::move(text));
}

std::string hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(value));
  return text;
}

std::string quoted(const std::string& token) { return "'" + token + "'"; }

// A token that is a whole hexadecimal number (0x prefix or not).
bool wholeHex(const std::string& token) {
  // The prefix is skipped only when a character follows it, so a bare 0x fails at its x. Only an
  // empty token has start equal to its size.
  size_t start = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X') ? 2 : 0;
  if (start == token.size()) return false;
  for (size_t i = start; i < token.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(token[i]))) return false;
  return true;
}

bool isOneOf(const std::string& token, std::initializer_list<const char*> words) {
  for (const char* word : words)
    if (tokenEquals(token, word)) return true;
  return false;
}

// The tokens from a section's header to the next token beginning with '['.
std::vector<std::string> sectionTokens(DriverFile& file, const char* header) {
  std::vector<std::string> tokens;
  if (!file.seekToken(header)) return tokens;
  // An empty token ends the section only at the end of the file. Elsewhere it is kept, because the
  // checks go by position and a dropped token would shift the later ones.
  for (std::string token = file.nextToken(); !(token.empty() ? file.atEnd() : token[0] == '[');
       token = file.nextToken())
    tokens.push_back(token);
  return tokens;
}

// ---- [general] and [configuration] -------------------------------------------------

void checkGeneral(DriverFile& file, Warnings& warnings) {
  std::vector<std::string> t = sectionTokens(file, "[general]");
  if (t.size() >= 4 && tokenEquals(t[0], "GAMENAME") && tokenEquals(t[2], "DIRECTORY")) return;
  warn(
      warnings,
      "[general] does not begin with GAMENAME, the name, DIRECTORY and the set: a load reads these tokens by "
      "their places, the game list by their keys, and the two read different names");
}

// The 28 tokens of [configuration]: each group a name and its values.
constexpr int CONFIGURATION_GROUPS[] = {1, 1, 1, 1, 1, 1, 1, 4, 4, 1, 1};
// Has to match the groups above: eleven names plus 7 + 4 + 4 + 1 + 1 = 17 values. The optional
// keys are looked for from this place on.
constexpr size_t CONFIGURATION_TOKENS = 28;

void checkConfiguration(DriverFile& file, Warnings& warnings) {
  // sectionTokens gives an empty list for a missing section and for an empty one. This test passes
  // over the missing one, while the empty one is reported with 0 tokens.
  if (!file.seekToken("[configuration]")) return;
  std::vector<std::string> t = sectionTokens(file, "[configuration]");
  size_t at = 0;
  for (int values : CONFIGURATION_GROUPS) {
    // The name is taken as it stands and only its values are tested. With the tokens KEY1 10 KEY2
    // KEY3 5, group KEY2 finds KEY3 where its value belongs and is reported.
    const std::string name = at < t.size() ? t[at] : "";
    for (int k = 1; k <= values; ++k) {
      size_t place = at + size_t(k);
      if (place >= t.size()) {
        warn(warnings, "[configuration] holds " + std::to_string(t.size()) +
                           " tokens before the next section, " +
                           "fewer than the 28 its keys and values take: the values from " +
                           (name.empty() ? std::string("the end") : quoted(name)) +
                           " on are read from what follows the section");
        return;
      }
      if (!wholeHex(t[place])) {
        warn(warnings, "[configuration]: " + quoted(t[place]) + " stands where value " + std::to_string(k) +
                           " of " + quoted(name) +
                           " belongs: the section has fewer values than its keys name, and every value from "
                           "there on is read one place off");
        // The first mismatch ends the check, since the later places are shifted too and would only
        // repeat the same mistake.
        return;
      }
    }
    at += size_t(values) + 1;
  }
  auto isKey = [](const std::string& token) {
    return isOneOf(token, {"CPUCLOCK", "CPSB", "LAYERCONTROL", "PALETTECONTROL"});
  };
  // At least 28 tokens are present here, or the loop above would have returned. Words between two
  // keys form one run with one warning. A key as the last token moves i past the size, which ends
  // the loop.
  for (size_t i = CONFIGURATION_TOKENS; i < t.size();) {
    if (isKey(t[i])) {
      i += 2;  // the key and its value (a missing or wrong one refuses the driver)
      continue;
    }
    size_t run = i;
    while (run < t.size() && !isKey(t[run])) ++run;
    warn(warnings, "[configuration]: " + quoted(t[i]) +
                       " after the 28 tokens is no key (CPUCLOCK, CPSB, LAYERCONTROL, PALETTECONTROL): it" +
                       (run - i > 1 ? " and the " + std::to_string(run - i - 1) + " tokens after it" : "") +
                       " are skipped");
    i = run;
  }
}

// ---- [graphics] --------------------------------------------------------------------

void checkLoadKeywords(DriverFile& file, const GraphicsPlan& plan, Warnings& warnings) {
  // Two tokens follow the header, then one more with the alternate pixel format, then one keyword
  // for each load line of the plan. A wrong step here would compare file names or sizes with the
  // keywords.
  file.seekToken("[graphics]");
  file.nextToken();
  file.nextToken();
  std::string token = file.nextToken();
  if (plan.alternatePixelFormat) token = file.nextToken();
  for (size_t line = 0; line < plan.loads.size(); ++line) {
    if (!isOneOf(token, {"LOADROM", "LOADROM16SWAP", "LOADROMEVENODD"}))
      warn(warnings,
           "[graphics]: " + quoted(token) +
               " is no load keyword (LOADROM, LOADROM16SWAP, LOADROMEVENODD): the line is read as a "
               "one-file LOADROM line");
    // A pair line has two files, a size and an offset after its keyword, the others one file
    // fewer. The plan's flag decides, so an unknown word is stepped over as the one-file line it
    // was read as.
    for (int skip = plan.loads[line].pair ? 4 : 3; skip > 0; --skip) file.nextToken();
    token = file.nextToken();
  }
}

// One decode line with the keywords it may carry and the reading another word gets. known only
// refers to its words, so a copy must not outlive the table in checkDecodeKeywords.
struct DecodeKeywords {
  const DecodeLine* line;
  const char* layer;
  std::initializer_list<const char*> known;
  const char* readAs;
};

void checkDecodeKeywords(const GraphicsPlan& plan, Warnings& warnings) {
  const DecodeKeywords lines[] = {
      {&plan.scroll1, "scroll-1", {"DECODECHARS", "DECODESCROLL1"}, "DECODECHARS"},
      {&plan.sprites,
       "sprite",
       {"DECODESPRITES", "DECODESPRITESX"},
       "DECODESPRITESX (half area on the right)"},
      {&plan.scroll2,
       "scroll-2",
       {"DECODESCROLL2", "DECODESCROLL2X", "DECODESCROLL2PLANAR"},
       "DECODESCROLL2PLANAR (the planar layout, seven values)"},
      {&plan.scroll3, "scroll-3", {"DECODESCROLL3", "DECODESCROLL3X"}, "DECODESCROLL3X (base area first)"},
  };
  for (const DecodeKeywords& d : lines)
    if (!isOneOf(d.line->keyword, d.known))
      warn(warnings,
           quoted(d.line->keyword) + " is no " + d.layer + " decode keyword: it is read as " + d.readAs);
}

// Image bytes the load lines fill, as sorted, merged intervals [first, end).
using Intervals = std::vector<std::pair<uint64_t, uint64_t>>;

Intervals filledBytes(const GraphicsPlan& plan) {
  Intervals filled;
  for (const RomLoadLine& line : plan.loads) {
    // size counts one file, so a pair fills twice as much: size 80000 at offset 100000 (hex) fills
    // 100000 up to 200000. In 64 bits the end cannot wrap.
    uint64_t size = uint64_t(line.size) * (line.pair ? 2 : 1);
    if (size) filled.push_back({line.offset, line.offset + size});
  }
  std::sort(filled.begin(), filled.end());
  Intervals merged;
  for (const auto& part : filled) {
    // Parts that only touch are joined too, so 0-80000 and 80000-100000 become one. unfilledTiles
    // relies on parts that are sorted and apart.
    if (!merged.empty() && part.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, part.second);
    else
      merged.push_back(part);
  }
  return merged;
}

// What a decoder reads: `count` tiles of `stride` bytes from each area start.
struct DecodeAreas {
  const DecodeLine* line;
  std::vector<uint64_t> starts;
  uint64_t stride;
  uint64_t count;
};

std::vector<DecodeAreas> decodeAreas(const GraphicsPlan& plan) {
  auto four = [](const DecodeLine& l, uint64_t stride) {
    // values holds the tile count, base, plane offset and half offset, in this order. A tile takes
    // bytes at the same index from all four areas: tile 3 with stride 32 uses bytes 60 to 7F (hex)
    // after each start.
    uint64_t base = l.values[1], plane = l.values[2], half = l.values[3];
    return DecodeAreas{&l, {base, base + plane, base + half, base + half + plane}, stride, l.values[0]};
  };
  const DecodeLine& c = plan.scroll1;
  std::vector<DecodeAreas> areas = {
      {&c, {c.values[1], uint64_t(c.values[1]) + c.values[2]}, 16, c.values[0]},
      four(plan.sprites, 32),
      four(plan.scroll3, 128),
  };
  if (plan.scroll2Decoder == Scroll2Decoder::Planar) {
    const DecodeLine& p = plan.scroll2;
    // The count is fixed here and not taken from the line: 8192 tiles of 16 bytes, 20000 (hex)
    // bytes from each of eight starts. These are four offsets, each also with values[6] added.
    DecodeAreas planar{&p, {}, 16, 8192};
    for (int k = 2; k < 6; ++k) {
      planar.starts.push_back(0x200000 + uint64_t(p.values[k]));
      planar.starts.push_back(0x200000 + uint64_t(p.values[k]) + p.values[6]);
    }
    areas.push_back(planar);
  } else {
    areas.push_back(four(plan.scroll2, 32));
  }
  return areas;
}

// Tiles (as merged index ranges) with a byte in [first, end) that no load fills.
void unfilledTiles(const Intervals& filled, uint64_t start, uint64_t stride, uint64_t first, uint64_t end,
                   Intervals& tiles) {
  uint64_t at = first;
  for (const auto& part : filled) {
    if (part.second <= at) continue;
    if (part.first >= end) break;
    // A gap widens to whole tiles, because one unfilled byte is enough to count a tile. With start
    // 0 and stride 20 (hex), a gap of bytes 30 to 4F gives tiles 1 and 2, stored as 1 to 3.
    if (part.first > at) tiles.push_back({(at - start) / stride, (part.first - 1 - start) / stride + 1});
    at = std::max(at, part.second);
    if (at >= end) return;
  }
  if (at < end) tiles.push_back({(at - start) / stride, (end - 1 - start) / stride + 1});
}

void checkDecodeCoverage(const GraphicsPlan& plan, Warnings& warnings) {
  const Intervals filled = filledBytes(plan);
  for (const DecodeAreas& d : decodeAreas(plan)) {
    if (d.count == 0) continue;
    Intervals tiles;
    for (uint64_t start : d.starts)
      unfilledTiles(filled, start, d.stride, start, start + d.stride * d.count, tiles);
    if (tiles.empty()) continue;
    std::sort(tiles.begin(), tiles.end());
    // A tile can lack bytes in several areas, so the ranges may overlap. reach is the end of what
    // is already counted: ranges 0-4 and 2-6 add 4 and then 2, six tiles and not eight.
    uint64_t counted = 0, reach = 0;
    for (const auto& range : tiles) {
      uint64_t from = std::max(range.first, reach);
      if (range.second > from) counted += range.second - from;
      reach = std::max(reach, range.second);
    }
    warn(warnings, d.line->text + ": " + hex(counted) + " of its " + hex(d.count) + " tiles (from tile " +
                       hex(tiles.front().first) +
                       " on) read graphics-image bytes that no load line fills; they decode as pen 0");
  }
}

// The load lines whose bytes a range of the image touches.
std::set<size_t> loadsTouching(const GraphicsPlan& plan, uint64_t first, uint64_t end) {
  std::set<size_t> lines;
  for (size_t i = 0; i < plan.loads.size(); ++i) {
    const RomLoadLine& l = plan.loads[i];
    uint64_t size = uint64_t(l.size) * (l.pair ? 2 : 1);
    if (l.offset < end && l.offset + size > first) lines.insert(i);
  }
  return lines;
}

// The 16 x 16 and 32 x 32 decoders put the half area (base + halfOffset) on
// the left or the right of every 16 pixels; decoders that read the same ROMs
// with the same plane and half offsets see the same layout and must agree.
void checkHalfAreas(const GraphicsPlan& plan, Warnings& warnings) {
  struct Half {
    const DecodeLine* line;
    bool halfFirst;
    uint64_t stride;
  };
  std::vector<Half> decoders = {{&plan.sprites, plan.spritesHalfFirst, 32},
                                {&plan.scroll3, plan.scroll3HalfFirst, 128}};
  // The planar decoder has no half-first choice to compare, so only the other scroll-2 decoders
  // join the list.
  if (plan.scroll2Decoder != Scroll2Decoder::Planar)
    decoders.push_back({&plan.scroll2, plan.scroll2Decoder == Scroll2Decoder::Tiles16HalfFirst, 32});
  for (size_t a = 0; a < decoders.size(); ++a)
    for (size_t b = a + 1; b < decoders.size(); ++b) {
      const DecodeLine &x = *decoders[a].line, &y = *decoders[b].line;
      if (decoders[a].halfFirst == decoders[b].halfFirst || x.values[0] == 0 || y.values[0] == 0 ||
          x.values[2] != y.values[2] || x.values[3] != y.values[3])
        continue;
      // Only the base areas are compared, count times stride bytes from values[1]. One shared load
      // line is enough, and the set's order makes it the earliest one.
      std::set<size_t> xs = loadsTouching(plan, x.values[1], x.values[1] + decoders[a].stride * x.values[0]);
      std::set<size_t> ys = loadsTouching(plan, y.values[1], y.values[1] + decoders[b].stride * y.values[0]);
      auto shared = std::find_if(xs.begin(), xs.end(), [&](size_t i) { return ys.count(i) != 0; });
      if (shared == xs.end()) continue;
      const Half& left = decoders[a].halfFirst ? decoders[a] : decoders[b];
      const Half& right = decoders[a].halfFirst ? decoders[b] : decoders[a];
      warn(warnings,
           quoted(left.line->keyword) + " and " + quoted(right.line->keyword) +
               " decode the same ROMs (the load line of " + plan.loads[*shared].file1 +
               ") with the same plane and half offsets, but the first takes the half area for the left "
               "eight pixels of every 16 and the second for the right: one keyword contradicts the "
               "ROMs' layout");
    }
}

// ---- [program] and the region sections ----------------------------------------------

void checkProgramTokens(DriverFile& file, Warnings& warnings) {
  std::vector<std::string> t = sectionTokens(file, "[program]");
  for (size_t i = 0; i < t.size();) {
    if (tokenEquals(t[i], "LOADROMEVENODD") || tokenEquals(t[i], "LOADROM16SWAP")) {
      i += tokenEquals(t[i], "LOADROMEVENODD") ? 5 : 4;
      continue;
    }
    size_t run = i;
    // Words up to the next keyword count as one run, so FOO a b 100 0 gives one warning: FOO and
    // the 4 tokens after it.
    while (run < t.size() && !tokenEquals(t[run], "LOADROMEVENODD") && !tokenEquals(t[run], "LOADROM16SWAP"))
      ++run;
    warn(warnings, "[program]: " + quoted(t[i]) +
                       " is no [program] keyword (LOADROMEVENODD, LOADROM16SWAP): it" +
                       (run - i > 1 ? " and the " + std::to_string(run - i - 1) + " tokens after it" : "") +
                       " are skipped, and nothing is loaded for them");
    i = run;
  }
}

void checkRegionNames(DriverFile& file, Warnings& warnings) {
  for (int section = 0; section < REGION_SECTION_COUNT; ++section) {
    const char* header = regionSectionHeader(section);
    std::vector<std::string> t = sectionTokens(file, header);
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
      const std::string& name = t[i + 2];
      RegionName known = regionNameIn(name, section);
      // An EXTRARAM line has a fourth token, its block number. Without this step that number would
      // be read as the next line's first address.
      if (known == RegionName::ExtraRam) ++i;
      if (known != RegionName::Unknown) continue;
      const std::string line = std::string(header) + " " + t[i] + " " + t[i + 1] + " " + name;
      // This chooses only the wording: a name the read-byte section knows is called misplaced,
      // another one unknown.
      bool elsewhere = regionNameIn(name, READ_BYTE_REGIONS) != RegionName::Unknown;
      warn(warnings, line + ": " + quoted(name) +
                         (elsewhere ? " is a region this section does not take" : " is no region name") +
                         ": the line maps nothing");
    }
  }
}

std::string regionLine(int section, const RegionLine& line) {
  char text[96];
  std::snprintf(text, sizeof text, "%s %06X %06X %s", regionSectionHeader(section), line.first, line.last,
                regionNameText(line.name));
  return text;
}

// Lines of one section whose ranges overlap: the line written first takes
// the shared addresses, the other loses them.
void checkOverlaps(const RegionPlan& regions, Warnings& warnings) {
  for (int section = 0; section < REGION_SECTION_COUNT; ++section) {
    const std::vector<RegionLine>& lines = regions.sections[section];
    // Holds indexes into lines, so the order of writing stays known after the sort by address.
    // Ranges that end before they begin cover nothing and are left out.
    std::vector<size_t> order;
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].first <= lines[i].last) order.push_back(i);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      return lines[a].first < lines[b].first || (lines[a].first == lines[b].first && a < b);
    });
    size_t widest = order.empty() ? 0 : order[0];
    for (size_t k = 1; k < order.size(); ++k) {
      const RegionLine &a = lines[widest], &b = lines[order[k]];
      if (b.first <= a.last) {
        // The smaller index was written first and keeps the shared addresses, even when its range
        // starts higher.
        size_t earlier = std::min(widest, order[k]);
        const std::string first = regionLine(section, lines[earlier]);
        const std::string second = regionLine(section, lines[earlier == widest ? order[k] : widest]);
        // The second line is cut after its first space to drop the section header already shown.
        // Its range starts inside the first's, so the overlap runs from b.first to the lower last
        // address, inclusive.
        warn(warnings, first + " and " + second.substr(second.find(' ') + 1) + " overlap at " + hex(b.first) +
                           "-" + hex(std::min(a.last, b.last)) +
                           ": the line written first takes those addresses");
      }
      if (b.last > a.last) widest = order[k];
    }
  }
}

// ---- GFXRAM and the ROM files ---------------------------------------------------------

void checkGfxRam(const DriverPlan& plan, Warnings& warnings) {
  if (plan.regions.gfxRamSize && plan.config.paletteControlOffset == NO_PALETTE_CONTROL)
    warn(warnings,
         "GFXRAM is mapped but [configuration] names no palette-control register (CPSB or PALETTECONTROL): "
         "every "
         "palette upload copies all six pages");
}

std::string whereLooked(const RomSet& set) {
  std::string folder = set.romdir.value_or("");
  std::string text = "neither a file in " + (folder.empty() ? std::string("the current folder") : folder) +
                     " nor a member of " + folder + set.name + ".zip";
  if (!set.parent.empty()) text += " or " + folder + set.parent + ".zip";
  return text;
}

void checkRomFile(const RomSet& set, const std::string& name, uint32_t size, bool absent,
                  Warnings& warnings) {
  // romPresence puts the file's length here for the messages. With absent false, missing and short
  // files pass silently, but a file longer than its line reads is still reported.
  uint64_t found = 0;
  switch (romPresence(set, name.c_str(), size, &found)) {
    case RomPresence::Missing:
      if (absent) warn(warnings, "ROM file " + name + " is " + whereLooked(set) + ": the load fails");
      return;
    case RomPresence::Short:
      if (absent)
        warn(warnings, "ROM file " + name + " is " + hex(found) + " bytes, shorter than the " + hex(size) +
                           " its load line reads: the load fails (Bad size)");
      return;
    case RomPresence::Found:
      if (found > size)
        warn(warnings, "ROM file " + name + " is " + hex(found) + " bytes and its load line reads " +
                           hex(size) + ": the rest is not loaded");
      return;
  }
}

void checkRomFiles(const DriverPlan& plan, const RomSet& set, bool absent, Warnings& warnings) {
  // Keyed by name and size: a repeated load of the same length is looked up once, while a file
  // read with two sizes is judged for each, as it may suffice for only one.
  std::set<std::pair<std::string, uint32_t>> seen;
  auto check = [&](const RomLoadLine& line) {
    for (const std::string* name : {&line.file1, line.pair ? &line.file2 : nullptr})
      if (name && seen.insert({*name, line.size}).second)
        checkRomFile(set, *name, line.size, absent, warnings);
  };
  for (const RomLoadLine& line : plan.graphics.loads) check(line);
  for (const ProgramStep& step : plan.program.steps)
    if (!step.skipped) check(step.load);
  for (const auto* loads : {&plan.sound.programLoads, &plan.sound.sampleLoads})
    for (const RomLoadLine& line : *loads) check(line);
}

}  // namespace

Failure checkDriver(DriverFile& file, const RomSet& set, std::vector<std::string>& warnings,
                    bool absentFiles) {
  // Emptied before the plan is read, so a refusal leaves no warnings from an earlier call.
  warnings.clear();
  DriverPlan plan;
  if (Failure f = readDriverPlan(file, plan)) return f;
  // The order of these calls is the order of the list, and when the list is full the later checks
  // lose their warnings.
  checkGeneral(file, warnings);
  checkLoadKeywords(file, plan.graphics, warnings);
  checkDecodeKeywords(plan.graphics, warnings);
  checkDecodeCoverage(plan.graphics, warnings);
  checkHalfAreas(plan.graphics, warnings);
  checkProgramTokens(file, warnings);
  checkRegionNames(file, warnings);
  checkOverlaps(plan.regions, warnings);
  checkConfiguration(file, warnings);
  checkGfxRam(plan, warnings);
  checkRomFiles(plan, set, absentFiles, warnings);
  return {};
}
