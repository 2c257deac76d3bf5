#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "aozora_cleanup.h"
#include "aozora_headings.h"
#include "iconv_oracle.h"
#include "text_encoding.h"

namespace {

using text::AozoraRuby;
constexpr AozoraRuby kReading = AozoraRuby::kReading;
constexpr AozoraRuby kBase = AozoraRuby::kBase;

// The cases are written in UTF-8; the clean-up sees their Shift_JIS, and what it gives is
// compared after the gaiji are put in, as the voice receives it.
std::string Sjis(const std::string& utf8) { return text::Utf8ToSjis(utf8); }

std::string Spoken(const text::AozoraText& cleaned) {
  std::u16string u = text::SjisToUtf16(cleaned.text);
  text::SpliceGaiji(u, cleaned.gaiji);
  return text::Utf16ToUtf8(u);
}

std::string Spoken(const std::string& utf8, AozoraRuby ruby) {
  return Spoken(text::CleanAozoraText(Sjis(utf8), ruby));
}

std::string HeadingText(const text::AozoraText& cleaned, const text::AozoraHeading& h) {
  return text::Utf16ToUtf8(text::SjisToUtf16(cleaned.text.substr(h.begin, h.end - h.begin)));
}

struct Case {
  const char* what;
  const char* in;
  const char* reading;  // spoken with "読みを読む"
  const char* base;     // spoken with "本文を読む"
};

template <std::size_t N>
void CheckAll(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(Spoken(c.in, kReading), c.reading) << c.what << " (reading)";
    EXPECT_EQ(Spoken(c.in, kBase), c.base) << c.what << " (base)";
  }
}

TEST(AozoraCleanup, Ruby) {
  const Case cases[] = {
      {"a run of kanji", "雪靴《つまご》を履く", "つまごを履く", "雪靴を履く"},
      {"｜ marks where the base begins", "所々｜丹塗《にぬり》の剥げた", "所々にぬりの剥げた", "所々丹塗の剥げた"},
      {"a run of kana", "漢字ひらがな《ヒラガナ》", "漢字ヒラガナ", "漢字ひらがな"},
      {"katakana with ヵ and ヶ", "ヵタヶナ《かたけな》", "かたけな", "ヵタヶナ"},
      {"々 and ヶ go with kanji", "転々《てんてん》と一ヶ月《いっかげつ》", "てんてんといっかげつ", "転々と一ヶ月"},
      {"〆 goes with kanji", "〆切《しめきり》を", "しめきりを", "〆切を"},
      {"a kanji run stops at letters", "ＡＢ漢字《かんじ》", "ＡＢかんじ", "ＡＢ漢字"},
      {"letters and digits", "宇宙世紀0089《ダブルオーエイティナイン》", "宇宙世紀ダブルオーエイティナイン",
       "宇宙世紀0089"},
      {"Latin letters", "“Kosinski《コジンスキイ》 soll”", "“コジンスキイ soll”", "“Kosinski soll”"},
      {"a katakana run does not take in a kanji", "八カ所《はっかしょ》", "八カはっかしょ", "八カ所"},
      {"rubies one after another", "青空《あおぞら》文庫《ぶんこ》", "あおぞらぶんこ", "青空文庫"},
      {"a reading is no base of the next ruby", "漢字《かんじ》かな《カナ》", "かんじカナ", "漢字かな"},
      {"notes between base and reading", "Ｂ｜29［＃「29」は縦中横］《二十九》", "Ｂ二十九", "Ｂ29"},
      {"a ruby base across notes", "｜青空［＃太字］文庫［＃太字終わり］《aozora bunko》", "aozora bunko",
       "青空文庫"},
      {"a gaiji in the base", "※［＃「木＋靈」、第3水準1-86-29］子窓《れんじまど》", "れんじまど", "欞子窓"},
      {"a gaiji in the reading", "しゃこ｜琥《※［＃「王＋車」、U+2496D、第4巻-23-13］琥》", "しゃこ𤥭琥",
       "しゃこ琥"},
      {"escaped brackets in the reading", "｜括弧《※［＃始め二重山括弧］かっこ※［＃終わり二重山括弧］》",
       "《かっこ》", "括弧"},
      {"accent notation as the base", "彼の 〔E'tude〕《エチュード》 だった", "彼の エチュード だった",
       "彼の Étude だった"},
      // Not readings: what to do with them is no guess at a reading.
      {"no base: quotation marks", "。《花がたみ》という", "。花がたみという", "。花がたみという"},
      {"kanji after kana: a quoted title", "研究されたので《花がたみ》という", "研究されたので花がたみという",
       "研究されたので花がたみという"},
      {"... all kanji, more than the kana before", "彼は《朝日新聞》を読む", "彼は朝日新聞を読む", "彼は朝日新聞を読む"},
      // Over kana, kana are a reading; anything else (the kanji the kana stand for, marks)
      // is none, and the kana, already the reading, are spoken once.
      {"reverse ruby: kanji over kana", "しゃこ《※［＃「王＋車」、U+2496D、第4巻-23-13］琥》だ", "しゃこだ", "しゃこだ"},
      {"... a gaiji alone", "しゃ《※［＃「王＋車」、U+2496D］》", "しゃ", "しゃ"},
      {"... with ｜", "これ｜しゃこ《※［＃「王＋車」、U+2496D］琥》", "これしゃこ", "これしゃこ"},
      {"... katakana", "カタカナ《片仮名》", "カタカナ", "カタカナ"},
      {"marks over kana", "｜かきくけこ《★★★★★》", "かきくけこ", "かきくけこ"},
      {"emphasis dots", "これ《・・》だ", "これだ", "これだ"},
      {"an empty reading", "漢字《》だ", "漢字だ", "漢字だ"},
  };
  CheckAll(cases);
}

// The base of a ruby without ｜ against a plain model of the rule, on many mixes of
// scripts: the run of one script that ends before 《, where ヶ goes on a run of kanji or
// katakana and ー one of either kana; a character of no script (punctuation, a space)
// ends every run, and with no run before it the 《…》 is no ruby. The characters include
// single bytes (ASCII, half-width katakana) between double-byte ones, and the text may
// end right after the 》.
TEST(AozoraCleanup, RubyBaseIsTheLastRunOfOneScript) {
  enum Script { kOther, kKanji, kHiragana, kKatakana, kLatin, kSmallKe, kLongVowel };
  const struct { const char* c; Script script; } alphabet[] = {
      {"漢", kKanji},     {"々", kKanji},     {"〆", kKanji},    {"仝", kKanji},   {"あ", kHiragana},
      {"ゝ", kHiragana},  {"カ", kKatakana},  {"ヽ", kKatakana}, {"ｶ", kKatakana}, {"a", kLatin},
      {"7", kLatin},      {"'", kLatin},      {"Ａ", kLatin},    {"α", kLatin},    {"ж", kLatin},
      {"ヶ", kSmallKe},   {"ー", kLongVowel}, {"、", kOther},    {" ", kOther},    {"・", kOther},
      {"-", kOther},      {"＝", kOther},
  };
  const auto joins = [](Script run, Script c) {
    return run != kOther && (c == run || (c == kSmallKe && (run == kKanji || run == kKatakana)) ||
                             (c == kLongVowel && (run == kHiragana || run == kKatakana)));
  };
  std::mt19937 random(15);
  for (int k = 0; k < 3000; ++k) {
    std::string before, kept;
    Script run = kOther;
    const std::size_t length = 1 + random() % 12;
    for (std::size_t i = 0; i < length; ++i) {
      const auto& pick = alphabet[random() % std::size(alphabet)];
      if (pick.script == kOther) {
        run = kOther;
      } else if (!joins(run, pick.script)) {
        run = pick.script == kSmallKe ? kKanji : pick.script == kLongVowel ? kKatakana : pick.script;
        kept = before;
      }
      before += pick.c;
    }
    const bool ruby = run != kOther;
    const std::string after = random() % 2 ? "" : "の";
    const std::string in = before + "《よみ》" + after;
    EXPECT_EQ(Spoken(in, kReading), (ruby ? kept : before) + "よみ" + after) << in;
    EXPECT_EQ(Spoken(in, kBase), before + (ruby ? "" : "よみ") + after) << in;
  }
}

TEST(AozoraCleanup, Notes) {
  const Case cases[] = {
      {"layout", "［＃ここから２字下げ］\r\n本文\r\n［＃ここで字下げ終わり］", "\r\n本文\r\n", "\r\n本文\r\n"},
      {"page break", "前［＃改ページ］後", "前後", "前後"},
      {"kaeriten", "自［＃二］女王國［＃一］東度［＃レ］海千餘里。", "自女王國東度海千餘里。",
       "自女王國東度海千餘里。"},
      {"kunten", "山城［＃（ノ）］國久世［＃（ノ）］郡", "山城國久世郡", "山城國久世郡"},
      {"correction", "甍《いらか》［＃「甍の」は底本では「薨の」］先《さき》", "いらかさき", "甍先"},
      {"emphasis", "腹がへっても［＃「腹がへっても」に傍点］、", "腹がへっても、", "腹がへっても、"},
      {"nested notes", "勝安房守［＃「本ト麟太郎※［＃コト、1-2-24］」の注記付き終わり］だ", "勝安房守だ",
       "勝安房守だ"},
      {"forward ruby", "青空文庫［＃「文庫」に「ぶんこ」のルビ］", "青空ぶんこ", "青空文庫"},
      {"forward ruby over a ruby", "漢字青空文庫《あおぞらぶんこ》［＃「青空文庫《あおぞらぶんこ》」に「aozora bunko」のルビ］",
       "aozora bunko", "漢字青空文庫"},
      {"forward ruby with a gaiji", "子窓［＃「子窓」に「※［＃「木＋靈」、第3水準1-86-29］じまど」のルビ］",
       "欞じまど", "子窓"},
      {"forward ruby that quotes other text", "青空［＃「文庫」に「ぶんこ」のルビ］", "青空", "青空"},
      {"left ruby", "青空文庫［＃「青空文庫」の左に「あおぞらぶんこ」のルビ］", "青空文庫", "青空文庫"},
      {"ruby by start and end", "［＃ルビ付き］青空［＃「あおぞら」のルビ付き終わり］だ", "あおぞらだ", "青空だ"},
      {"left ruby by start and end", "［＃左にルビ付き］青空［＃左に「あおぞら」のルビ付き終わり］だ", "青空だ",
       "青空だ"},
      {"image", "前［＃挿絵（fig1.png、横320×縦322）入る］後", "前後", "前後"},
      {"a ［ without ＃ is text", "［二十歳の 〔E'tude〕］", "［二十歳の Étude］", "［二十歳の Étude］"},
  };
  CheckAll(cases);
}

TEST(AozoraCleanup, Gaiji) {
  const Case cases[] = {
      {"level 3", "※［＃「てへん＋劣」、第3水準1-84-77］", "挘", "挘"},
      {"level 4", "甚※［＃「麾」の「毛」に代えて「公の右上の欠けたもの」、第4水準2-94-57］", "甚麽", "甚麽"},
      {"position without level", "※［＃ローマ数字1、1-13-21］", "Ⅰ", "Ⅰ"},
      {"a cell of two code points", "※［＃半濁点付き平仮名か、1-4-87］", "か\u309A", "か\u309A"},
      {"Unicode", "※［＃「口＋世」、U+546D、ページ数-行数］", "呭", "呭"},
      {"a supplementary character", "※［＃「にんべん＋曳」、U+20210、ページ数-行数］", "𠈐", "𠈐"},
      {"a variation selector is dropped", "※［＃「葛の異体字」、U+845b-e0100］", "葛", "葛"},
      {"a description with commas and quotes",
       "※［＃「女＋（「第－竹」の「コ」に代えて「ノ」）、「姉」の正字」、U+59CA、248-下-24］", "姊", "姊"},
      {"code only", "※［＃U+845b］", "葛", "葛"},
      {"an escaped bracket", "※［＃始め二重山括弧］二重山括弧※［＃終わり二重山括弧］", "《二重山括弧》",
       "《二重山括弧》"},
      {"escapes of the notation", "※［＃始め角括弧］※［＃井げた］※［＃終わり角括弧］※［＃縦線］※［＃米印］",
       "［＃］｜※", "［＃］｜※"},
      {"an escape with its code", "※［＃始めきっこう（亀甲）括弧、1-1-44］", "〔", "〔"},
      {"no code: the description is not spoken", "※［＃「土へん＋竒」、ページ数-行数］です", "です", "です"},
      {"no code but a reading", "三角※［＃「※」は「つちへん＋壽」、読みは「ちゅう」、46-2］", "三角ちゅう",
       "三角ちゅう"},
      {"a gaiji as ruby base without code", "三角※［＃「※」は「つちへん＋壽」、46-2］《さんかくちゅう》",
       "さんかくちゅう", "三角"},
      {"a ※ alone is text", "※印は", "※印は", "※印は"},
  };
  CheckAll(cases);
}

TEST(AozoraCleanup, RepeatMarks) {
  const Case cases[] = {
      {"two kana", "いろ／＼な", "いろいろな", "いろいろな"},
      {"only the two before it", "商人にいろ／＼説く", "商人にいろいろ説く", "商人にいろいろ説く"},
      {"voiced", "しみ／″＼と", "しみじみと", "しみじみと"},
      {"voiced katakana", "ハタ／″＼", "ハタバタ", "ハタバタ"},
      {"ウ is voiced to ヴ", "ウロ／″＼", "ウロヴロ", "ウロヴロ"},
      {"a voiced kana stays", "ずる／″＼", "ずるずる", "ずるずる"},
      {"kanji", "一人／＼", "一人一人", "一人一人"},
      {"the whole reading", "所々《ところ／″＼》", "ところどころ", "所々"},
      {"inside a reading", "蟋蟀《きり／″＼す》が", "きりぎりすが", "蟋蟀が"},
      {"after a reading", "見《み》る／＼内", "みるみる内", "見る見る内"},
      {"nothing before it", "／＼だ", "だ", "だ"},
      {"one character before it", "あ／＼", "ああ", "ああ"},
      {"a gaiji repeated", "※［＃「口＋世」、U+546D］※［＃「口＋世」、U+546D］／＼", "呭呭呭呭", "呭呭呭呭"},
      {"a slash alone is text", "ａ／ｂ", "ａ／ｂ", "ａ／ｂ"},
  };
  CheckAll(cases);
}

TEST(AozoraCleanup, Accents) {
  const Case cases[] = {
      {"acute", "繁雑な日本の 〔e'tiquette〕 も、", "繁雑な日本の étiquette も、", "繁雑な日本の étiquette も、"},
      {"circumflex and elision", "〔Sito^t qu'on le touche il re'sonne.〕", "Sitôt qu'on le touche il résonne.",
       "Sitôt qu'on le touche il résonne."},
      {"l' before a vowel", "〔La pense'e doit remplir toute l'existence.〕",
       "La pensée doit remplir toute l'existence.", "La pensée doit remplir toute l'existence."},
      {"grave", "jusqu'〔a`〕", "jusqu'à", "jusqu'à"},
      {"diaeresis, and a colon before a space", "〔Humanita:t, ja: u:ber〕", "Humanität, ja: über",
       "Humanität, ja: über"},
      {"cedilla, and a comma before a space", "〔franc, garc,on〕", "franc, garçon", "franc, garçon"},
      {"tilde, ring, stroke, macron", "〔n~ a& o/ u_〕", "ñ å ø ū", "ñ å ø ū"},
      {"ligatures and sharp s", "〔ae& OE& s&〕", "æ Œ ß", "æ Œ ß"},
      {"capitals", "〔E'A`O^U:S,〕", "ÉÀÔÜŞ", "ÉÀÔÜŞ"},
      {"no accent: the brackets stay", "〔ABC〕", "〔ABC〕", "〔ABC〕"},
      {"not ASCII: the brackets stay", "〔本全集第一巻所収〕", "〔本全集第一巻所収〕", "〔本全集第一巻所収〕"},
      {"unclosed", "〔e'tude", "〔e'tude", "〔e'tude"},
  };
  CheckAll(cases);
}

TEST(AozoraCleanup, ExplanationBlockAndColophon) {
  const std::string hyphens = "-------------------------------------------------------\r\n";
  const std::string in = "羅生門\r\n芥川龍之介\r\n\r\n" + hyphens + "【テキスト中に現れる記号について】\r\n\r\n" +
                         "《》：ルビ\r\n（例）或日《あるひ》\r\n" + hyphens + "\r\n　或日《あるひ》の暮方\r\n\r\n" +
                         "底本：「羅生門」\r\n入力：某\r\n";
  EXPECT_EQ(Spoken(in, kReading), "羅生門\r\n芥川龍之介\r\n\r\n\r\n　あるひの暮方\r\n\r\n");
  // Without its closing line of hyphens it is no block, and nothing goes.
  EXPECT_EQ(Spoken(hyphens + "【テキスト中に現れる記号について】\r\n本文", kBase),
            hyphens + "【テキスト中に現れる記号について】\r\n本文");
  EXPECT_EQ(Spoken("本文\r\n［＃本文終わり］\r\n後書き《あとがき》", kBase), "本文\r\n");
  EXPECT_EQ(Spoken("本文\r\n底本:「x」", kBase), "本文\r\n");
  // Only at a line start.
  EXPECT_EQ(Spoken("その底本：は", kBase), "その底本：は");
}

// Works put one after another, as a reader gathers them into one file: a colophon is the
// block from 底本： to the library's closing lines or a blank line, and whatever follows
// it is spoken, with its own explanation block and colophon removed in turn.
TEST(AozoraCleanup, ColophonEndsItsBlockNotTheText) {
  const std::string hyphens = "-------------------------------------------------------\r\n";
  const std::string block = hyphens + "【テキスト中に現れる記号について】\r\n\r\n《》：ルビ\r\n" + hyphens;
  const std::string colophon = "底本：「芥川龍之介全集1」ちくま文庫\r\n　　　1986（昭和61）年9月24日第1刷発行\r\n"
                               "入力：某\r\n校正：某\r\n1997年11月4日公開\r\n青空文庫作成ファイル：\r\n"
                               "このファイルは、インターネットの図書館、青空文庫（http://www.aozora.gr.jp/）で作られました。\r\n";
  const std::string rashomon = "羅生門\r\n芥川龍之介\r\n\r\n" + block + "\r\n　或日《あるひ》の暮方\r\n\r\n" + colophon;
  const std::string hana = "鼻\r\n芥川龍之介\r\n\r\n" + block + "\r\n　禅智内供《ぜんちないぐ》の鼻\r\n\r\n" + colophon;
  const struct {
    const char* what;
    std::string in;
    std::string spoken;
  } cases[] = {
      {"two works", rashomon + hana,
       "羅生門\r\n芥川龍之介\r\n\r\n\r\n　あるひの暮方\r\n\r\n鼻\r\n芥川龍之介\r\n\r\n\r\n　ぜんちないぐの鼻\r\n\r\n"},
      {"a blank line ends a colophon", "本文\r\n底本：「x」\r\n入力：某\r\n\r\n次の作品\r\n", "本文\r\n\r\n次の作品\r\n"},
      {"... unless the library's closing lines follow",
       "本文\r\n底本：「x」\r\n\r\n入力：某\r\n\r\nこのファイルは、インターネットの図書館、青空文庫で作られました。\r\n次の作品",
       "本文\r\n次の作品"},
      {"the closing line ends it", "本文\r\n底本：「x」\r\nこのファイルは、インターネットの図書館、青空文庫で作られました。\r\n次",
       "本文\r\n次"},
  };
  for (const auto& c : cases) EXPECT_EQ(Spoken(c.in, kReading), c.spoken) << c.what;
}

TEST(AozoraCleanup, Headings) {
  using L = text::AozoraHeadingLevel;
  const struct {
    const char* what;
    const char* in;
    AozoraRuby ruby;
    std::vector<std::pair<L, std::string>> headings;
  } cases[] = {
      {"forward", "［＃７字下げ］一［＃「一」は中見出し］\r\n本文", kReading, {{L::kMedium, "一"}}},
      {"forward over rubies", "独《ひと》り寝《ね》の別《わか》れ［＃「独り寝の別れ」は大見出し］", kReading,
       {{L::kLarge, "ひとりねのわかれ"}}},
      {"... kept as base text", "独《ひと》り寝《ね》の別《わか》れ［＃「独り寝の別れ」は大見出し］", kBase,
       {{L::kLarge, "独り寝の別れ"}}},
      {"in the middle of a line", "是を則　龍王嶋［＃「龍王嶋」は窓中見出し］　と云り", kReading,
       {{L::kMedium, "龍王嶋"}}},
      {"quoting other text: the line", "［＃３字下げ］第一章［＃「第二章」は小見出し］", kReading,
       {{L::kSmall, "第一章"}}},
      {"start and end", "［＃小見出し］亜細亜《アジア》の曙《あけぼの》［＃小見出し終わり］本文", kReading,
       {{L::kSmall, "アジアのあけぼの"}}},
      {"same-line start and end", "［＃同行大見出し］章［＃同行大見出し終わり］本文", kReading, {{L::kLarge, "章"}}},
      {"no level", "［＃見出し］章［＃見出し終わり］", kReading, {{L::kMedium, "章"}}},
      {"block", "［＃ここから大見出し］\r\n一\r\n二\r\n［＃ここで大見出し終わり］\r\n本文", kReading,
       {{L::kLarge, "一\r\n二"}}},
      {"left open: ends with its line", "［＃中見出し］章\r\n本文", kReading, {{L::kMedium, "章"}}},
      {"a gaiji heading", "［＃中見出し］※［＃ローマ数字1、1-13-21］［＃中見出し終わり］", kReading,
       {{L::kMedium, "Ⅰ"}}},
      {"several, in order", "上［＃「上」は大見出し］\r\n［＃中見出し］一［＃中見出し終わり］\r\n", kReading,
       {{L::kLarge, "上"}, {L::kMedium, "一"}}},
      {"no heading", "［＃「一」に傍点］一", kReading, {}},
  };
  for (const auto& c : cases) {
    const text::AozoraText cleaned = text::CleanAozoraText(Sjis(c.in), c.ruby);
    std::vector<std::pair<L, std::string>> got;
    for (const auto& h : cleaned.headings) got.emplace_back(h.level, HeadingText(cleaned, h));
    EXPECT_EQ(got, c.headings) << c.what;
  }
}

// Headings left open, as a hostile text leaves them: every line end and every ruby looks
// only at what the line itself opened, whatever a block left open before it. Counted, not
// timed: the clean-up's time follows the looks.
TEST(AozoraHeadings, LooksStayLinearWhateverIsLeftOpen) {
  using L = text::AozoraHeadingLevel;
  text::aozora::OpenHeadings open;
  const auto keep = [](std::size_t pos) { return pos; };
  std::vector<std::pair<L, std::size_t>> closed;
  const auto close = [&](const text::aozora::OpenHeading& h) { closed.emplace_back(h.level, h.begin); };
  constexpr std::size_t kBlocks = 2000, kLines = 20000;
  std::size_t at = 0;
  for (std::size_t k = 0; k < kBlocks; ++k) open.Open(L::kMedium, at += 2, true);  // ［＃ここから中見出し］
  open.EndLine(close);
  for (std::size_t line = 0; line < kLines; ++line) {
    at += 4;
    if (line % 2 == 0) open.Open(L::kSmall, at, false);  // ［＃小見出し］ left open on its line
    open.MovePast(at - 1, keep);                          // a ruby on the line
    open.EndLine(close);
  }
  EXPECT_LE(open.Visits(), 4 * (kBlocks + kLines));
  EXPECT_EQ(closed.size(), kLines / 2);

  // What a line opened closes with it, the newest first, around the blocks it opened; the
  // blocks stay, and a change to the output moves only the starts past it.
  closed.clear();
  text::aozora::OpenHeadings few;
  few.Open(L::kLarge, 0, true);
  few.EndLine(close);
  few.Open(L::kSmall, 10, false);
  few.Open(L::kMedium, 12, true);
  few.Open(L::kLarge, 14, false);
  few.MovePast(11, [](std::size_t pos) { return pos - 1; });
  few.EndLine(close);
  EXPECT_EQ(closed, (std::vector<std::pair<L, std::size_t>>{{L::kLarge, 13}, {L::kSmall, 10}}));
  closed.clear();
  few.MovePast(5, [](std::size_t) { return std::size_t{5}; });
  few.CloseAll(close);
  EXPECT_EQ(closed, (std::vector<std::pair<L, std::size_t>>{{L::kLarge, 0}, {L::kMedium, 5}}));
  EXPECT_TRUE(few.Empty());
}

TEST(AozoraCleanup, Malformed) {
  const Case cases[] = {
      {"unclosed ［＃", "前［＃注記\r\n後", "前注記\r\n後", "前注記\r\n後"},
      {"unclosed ［＃ around a closed note", "前［＃a［＃b］後", "前a後", "前a後"},
      {"unclosed ※［＃", "※［＃「口＋世」\r\n次", "※「口＋世」\r\n次", "※「口＋世」\r\n次"},
      {"unclosed 《", "漢字《かんじ\r\n次", "漢字かんじ\r\n次", "漢字かんじ\r\n次"},
      {"《 inside a reading", "漢字《かん《じ》だ", "かんじだ", "漢字だ"},
      {"》 alone", "前》後", "前後", "前後"},
      {"｜ inside a reading", "｜前《ま｜え》《よみ》後", "まえよみ後", "前よみ後"},
      {"a forward ruby inside a reading", "漢字《かん［＃「漢字」に「x」のルビ］じ》", "かんじ", "漢字"},
      {"｜ with no ruby", "前｜後\r\n次《つぎ》", "前後\r\nつぎ", "前後\r\n次"},
      {"｜ on another line than its 《", "前｜\r\n後《ご》", "前\r\nご", "前\r\n後"},
      {"a ］ alone", "前］後", "前］後", "前］後"},
      {"a note quoting with no closing quote", "前［＃「前に傍点］後", "前後", "前後"},
      {"an empty note", "前［＃］後", "前後", "前後"},
      {"a code out of range", "※［＃「x」、第3水準1-95-1］後", "後", "後"},
      {"a bad Unicode code", "※［＃「x」、U+D800］※［＃「x」、U+110000］後", "後", "後"},
  };
  CheckAll(cases);
  // A lead byte without its trail must not take in what the clean-up writes after it.
  EXPECT_EQ(text::CleanAozoraText("\x91" + Sjis("37《※［＃U+546D］》"), kReading).text, " \xF0\x40");
  EXPECT_EQ(text::CleanAozoraText(Sjis("前") + "\x82", kReading).text, Sjis("前 "));
}

TEST(AozoraCleanup, DeepAndLargeNotesKeepWhatFollows) {
  std::string nested = "前";
  for (int k = 0; k < 10; ++k) nested += "［＃「※［＃U+546D］";
  nested += "注";
  for (int k = 0; k < 10; ++k) nested += "」に傍点］";
  nested += "後";
  EXPECT_EQ(Spoken(nested, kReading), "前後");

  // Ten notes deep inside a forward ruby: the outer ones read the inner ones.
  std::string reading = "よみ";
  for (int k = 0; k < 10; ++k) reading = "※［＃「x」、読みは「" + reading + "」］";
  EXPECT_EQ(Spoken("漢字［＃「漢字」に「" + reading + "」のルビ］後", kReading), "よみ後");

  // A 1 MB note, closed or not. (Compared as booleans: a failure must not print 1 MB.)
  const std::string big(1 << 20, 'x');
  EXPECT_TRUE(Spoken("前［＃" + big + "］後", kReading) == "前後");
  EXPECT_TRUE(Spoken("前［＃" + big + "\r\n後", kReading) == "前" + big + "\r\n後");
  EXPECT_TRUE(Spoken("前《" + big + "\r\n後", kReading) == "前" + big + "\r\n後");
  EXPECT_TRUE(Spoken("前《" + big + "》後", kBase) == "前後");

  // Many unclosed notes on one line are each dropped once, not searched again.
  std::string unclosed;
  for (int k = 0; k < 50000; ++k) unclosed += "［＃";
  EXPECT_TRUE(Spoken(unclosed + "後", kReading) == "後");
  std::string accents;
  for (int k = 0; k < 50000; ++k) accents += "〔a'";
  EXPECT_TRUE(Spoken(accents, kReading) == accents);
}

TEST(AozoraCleanup, NeverLonger) {
  // The clean-up works in the text's own buffer: no case may make it longer.
  const char* const texts[] = {"所々《ところどころところどころ／″＼》", "いろ／＼", "あ／＼／＼／＼／＼",
                               "〔ae&ae&ae&〕", "漢字［＃「漢字」に「ながいながいながいよみ」のルビ］"};
  for (const char* t : texts) {
    for (const AozoraRuby ruby : {kReading, kBase}) {
      const std::string in = Sjis(t);
      EXPECT_LE(text::CleanAozoraText(in, ruby).text.size(), in.size()) << t;
    }
  }
}

TEST(AozoraCleanup, GaijiMarksAndEntries) {
  // Characters without a Shift_JIS form become marks with entries in their order; an F040
  // of the source itself keeps its place among them.
  const std::string in = Sjis("※［＃「口＋世」、U+546D］") + "\xF0\x40" + Sjis("※［＃「にんべん＋曳」、U+20210］");
  const text::AozoraText cleaned = text::CleanAozoraText(in, kReading);
  EXPECT_EQ(cleaned.text, "\xF0\x40\xF0\x40\xF0\x40");
  ASSERT_EQ(cleaned.gaiji.size(), 3u);
  const struct { std::size_t offset; char32_t first; } expected[] = {{0, 0x546D}, {2, 0xE000}, {4, 0x20210}};
  for (std::size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(cleaned.gaiji[k].offset, expected[k].offset) << k;
    EXPECT_EQ(cleaned.gaiji[k].first, expected[k].first) << k;
    EXPECT_EQ(cleaned.gaiji[k].second, 0u) << k;
  }
  EXPECT_EQ(Spoken(cleaned), "呭\uE000𠈐");
  // A character that Shift_JIS has is written as Shift_JIS, with no entry.
  const text::AozoraText ichi = text::CleanAozoraText(Sjis("※［＃ローマ数字1、1-13-21］"), kReading);
  EXPECT_EQ(ichi.text, "\x87\x54");
  EXPECT_TRUE(ichi.gaiji.empty());
  // Marks dropped with a reading or a base leave no entry behind.
  const text::AozoraText base = text::CleanAozoraText(Sjis("｜※［＃U+546D］《よみ》※［＃U+20210］"), kReading);
  ASSERT_EQ(base.gaiji.size(), 1u);
  EXPECT_EQ(base.gaiji[0].first, 0x20210u);
  EXPECT_EQ(base.gaiji[0].offset, 4u);
  const text::AozoraText reading = text::CleanAozoraText(Sjis("漢《※［＃U+546D］》※［＃U+20210］"), kBase);
  ASSERT_EQ(reading.gaiji.size(), 1u);
  EXPECT_EQ(reading.gaiji[0].offset, 2u);
}

TEST(AozoraCleanup, SpliceGaiji) {
  const std::vector<text::AozoraGaiji> gaiji = {{0, 0x20210, 0}, {0, 0x304B, 0x309A}, {0, 0x546D, 0}};
  std::u16string u = u"a\uE000b\uE000c\uE000d";
  EXPECT_EQ(text::SpliceGaiji(u, gaiji), 3u);
  EXPECT_EQ(u, u"a\U00020210bか\u309Ac呭d");

  // Marks past the entries stay; the pieces of one text take the entries in turn.
  std::u16string first = u"\uE000x", second = u"\uE000\uE000\uE000";
  EXPECT_EQ(text::SpliceGaiji(first, gaiji), 1u);
  EXPECT_EQ(text::SpliceGaiji(second, gaiji, 1), 3u);
  EXPECT_EQ(first, u"\U00020210x");
  EXPECT_EQ(second, u"か\u309A呭\uE000");

  std::u16string none = u"abc";
  EXPECT_EQ(text::SpliceGaiji(none, gaiji, 2), 2u);
  EXPECT_EQ(none, u"abc");
  std::u16string empty;
  EXPECT_EQ(text::SpliceGaiji(empty, {}), 0u);
}

// Converting and splicing at once gives what the two steps give one after the other, with
// marks past the entries, a mark the text held itself, and marks on the edges of the
// pieces the conversion works in.
TEST(AozoraCleanup, SjisToUtf16WithGaijiIsConversionThenSplice) {
  const std::vector<text::AozoraGaiji> gaiji = {
      {0, 0x20210, 0}, {0, 0x304B, 0x309A}, {0, 0xE000, 0}, {0, 0x546D, 0}};
  const std::string mark = "\xF0\x40";
  std::vector<std::string> texts = {"", "abc", mark, "a" + mark + "\x93\xFA" + mark + "b" + mark + mark,
                                    mark + mark + mark + mark + mark + mark + "\xB1"};
  for (std::size_t k = 4090; k <= 4100; ++k) texts.push_back(std::string(k, 'a') + mark + "x" + mark + mark);
  for (const std::string& sjis : texts) {
    for (const auto& entries : {gaiji, std::vector<text::AozoraGaiji>{}}) {
      std::u16string expected = text::SjisToUtf16(sjis);
      text::SpliceGaiji(expected, entries);
      EXPECT_EQ(text::SjisToUtf16WithGaiji(sjis, entries), expected) << sjis.size() << " bytes, " << entries.size() << " entries";
    }
  }
}

TEST(AozoraCleanup, Recognition) {
  const struct { const char* what; const char* in; bool aozora; } cases[] = {
      {"explanation block", "題\r\n-------\r\n【テキスト中に現れる記号について】\r\n", true},
      {"a note", "本文［＃改ページ］", true},
      {"a ruby with ｜", "武州｜青梅《おうめ》の宿", true},
      {"a ruby after kanji", "漢字《かんじ》", true},
      {"rubies outnumber quotations", "漢字《かんじ》と《題》と青空《あおぞら》", true},
      {"a quotation mark", "《朝日新聞》の記事", false},
      {"... after kana", "彼は《朝日新聞》を読む", false},
      {"... after kanji, holding kanji", "新聞《朝日》", false},
      {"quotations outnumber rubies", "漢字《かんじ》と《題》と《副題》", false},
      {"a note without its end", "本文［＃改ページ", false},
      {"a ［ without ＃", "［注］本文", false},
      {"an unclosed 《", "漢字《かんじ", false},
      {"plain text", "吾輩は猫である。", false},
      {"repeat marks alone", "いろ／＼", false},
      {"empty", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(text::IsAozoraText(Sjis(c.in)), c.aozora) << c.what;
}

TEST(AozoraCleanup, JisX0213TableIsGlibcs) {
  Iconv toUtf32("UTF-32LE", "EUC-JISX0213");
  ASSERT_TRUE(toUtf32.ok());
  int cells = 0;
  for (int plane = 1; plane <= 2; ++plane)
    for (int row = 1; row <= 94; ++row)
      for (int cell = 1; cell <= 94; ++cell) {
        std::string euc = plane == 2 ? "\x8F" : "";
        euc += static_cast<char>(0xA0 + row);
        euc += static_cast<char>(0xA0 + cell);
        const auto u = toUtf32(euc);
        const text::JisX0213Char c = text::JisX0213ToUnicode(plane, row, cell);
        std::u32string got;
        if (c.first) got += c.first;
        if (c.second) got += c.second;
        std::u32string want;
        if (u)
          for (std::size_t i = 0; i + 3 < u->size(); i += 4)
            want += static_cast<char32_t>(static_cast<unsigned char>((*u)[i]) | static_cast<unsigned char>((*u)[i + 1]) << 8 |
                                          static_cast<unsigned char>((*u)[i + 2]) << 16);
        EXPECT_EQ(got, want) << plane << "-" << row << "-" << cell;
        cells += got.empty() ? 0 : 1;
      }
  EXPECT_GT(cells, 11000);
  EXPECT_EQ(text::JisX0213ToUnicode(3, 1, 1).first, 0u);
  EXPECT_EQ(text::JisX0213ToUnicode(1, 0, 1).first, 0u);
  EXPECT_EQ(text::JisX0213ToUnicode(1, 1, 95).first, 0u);
}

}  // namespace
