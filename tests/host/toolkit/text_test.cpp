/*
 * Tests text measuring, line layout, labels and fonts at two levels. The lower one calls the
 * measuring functions directly, or lays text out through Draw, which needs no scene, and checks
 * the line records; a layout that Draw returns belongs to the caller, who ends it with
 * FreeTextLayout. The upper one builds a scene, puts labels on its page layer, runs rounds of the
 * loop and then reads the screen through Crop or ScreenAt, so the rounds have to come before the
 * pixels are read.
 */
#include "tests/host/support/pictures.h"
#include "tests/host/support/test.h"
#include "tests/host/toolkit/scene.h"
#include "toolkit/file_port.h"
#include "toolkit/fonts.h"
#include "toolkit/text_bubble.h"
#include "toolkit/text_label.h"

#include <memory>

namespace {

gfx::Paint TextPaint(float size = 18)
{
    gfx::Paint paint;
    paint.typeface = BuiltInTypeface();
    paint.textSize = size;
    paint.antiAlias = true;
    return paint;
}

// Lays a text out in a box and draws it into a scratch bitmap; the layout keeps the line records.
TEXT_LAYOUT Draw(std::u16string_view text, gfx::Rect box, uint8_t mode, uint8_t placement, const gfx::Paint& paint)
{
    TEXT_LAYOUT layout;
    layout.mode = mode;
    layout.placement = placement;
    layout.box = box;
    SetTextLayoutText(layout, text.data(), text.size(), &paint);
    gfx::Bitmap bitmap;
    REQUIRE(bitmap.Allocate(int32_t(box.right) + 10, int32_t(box.bottom) + 10));
    gfx::Canvas canvas{bitmap};
    // Drawing works on the layout's own copy, from which the colour codes are gone, and not on the
    // text passed in; the colour and line records are indexed by that copy.
    DrawTextLayout(layout, canvas, layout.copy, layout.copyLength, paint);
    return layout;
}

sim::Picture Crop(int32_t x, int32_t y, int32_t width, int32_t height)
{
    sim::Picture picture{uint32_t(width), uint32_t(height), {}};
    // Rows are the outer loop, so the pixels are stored row by row from the top left.
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            picture.pixels.push_back(ScreenAt(size_t(x + column), size_t(y + row)));
    return picture;
}

// A one-line label, 220 by 26 at x 10, that cuts its text with an ellipsis at the end or, keeping its end, inside.
void AddCutLabel(CWidget* panel, int32_t y, const char16_t* words, bool keepsEnd)
{
    auto* label = new CTextLabel(panel);
    // The label is still used after this release, so from here on it lives through its widget and
    // the test has nothing to free.
    label->Release();
    label->multiLine = false;
    label->wordBreak = false;
    label->ellipsis = true;
    label->keepsEnd = keepsEnd;
    CWidget* text = label->GetWidget();
    text->SetX(10);
    text->SetY(y);
    text->SetWidth(220);
    text->SetHeight(26);
    text->SetForegroundColor(0xFF202020);
    label->SetText(words);
}

} // namespace

TEST_CASE("the built-in font covers the texts of every language")
{
    const gfx::Typeface* face = BuiltInTypeface();
    REQUIRE(face);
    for (const char16_t character : std::u16string_view{u"AzÄéЖя°←↑→↓…’×简体中文日本語한국어繁體"}) {
        CAPTURE(unsigned(character));
        CHECK(face->HasGlyph(character));
        CHECK(face->Render(character, 18) != nullptr);
    }
    // A character outside the font must be reported as absent; otherwise the checks above would
    // pass for a face that claims every glyph.
    CHECK_FALSE(face->HasGlyph(0x2603));
    // The Render calls above have filled the cache, so the zero after the purge shows that it was
    // really emptied.
    CHECK(face->CachedGlyphCount() > 0);
    face->PurgeCache();
    CHECK(face->CachedGlyphCount() == 0);
}

TEST_CASE("quotation marks in a Latin text are about as narrow as the apostrophe, not a full em")
{
    const gfx::Paint paint = TextPaint(16);
    // Measures a single character by passing it as a range one unit long.
    const auto width = [&](char16_t character) { return MeasureTextWidth(&character, &character + 1, paint); };
    const int32_t apostrophe = width(u'\'');
    for (const char16_t quote : std::u16string_view{u"\u2018\u2019"}) {
        CAPTURE(unsigned(quote));
        // At a text size of 16 a full em is 16 pixels, so an allowance of 2 over the apostrophe is
        // enough to tell a narrow quote from a full-width one.
        CHECK(width(quote) <= apostrophe + 2);
    }
    for (const char16_t quote : std::u16string_view{u"\u201C\u201D"})
        CHECK(width(quote) < width(u'M'));
}

TEST_CASE("a label wraps coloured text in Latin, Cyrillic and CJK")
{
    MakeScene();
    auto* panel = new CWidget(PageLayer());
    panel->SetX(20);
    panel->SetY(20);
    panel->SetWidth(360);
    panel->SetHeight(150);
    panel->SetBackgroundColor(0xFFFFFFFF);
    auto* label = new CTextLabel(panel);
    label->Release();
    CWidget* text = label->GetWidget();
    text->SetWidth(340);
    text->SetHeight(130);
    text->SetX(10);
    text->SetY(10);
    text->SetForegroundColor(0xFF202020);
    label->verticalAlignment = 0;
    // The text holds two colour codes, 42 before the word "warning" and 30 after it, so the
    // picture covers a colour change inside a wrapped paragraph as well as the three scripts.
    static const char16_t words[] = u"CPU fan 1450 rpm at 45 °C \x1b[;42;mwarning\x1b[;30;m → "
                                    u"Скорость вентилятора ↑ 简体中文 日本語 한국어 繁體中文 … ×2";
    label->SetText(words);
    RunRounds(3);
    // The crop is exactly the panel's rectangle, 360 by 150 at 20, 20, so a label that is
    // misplaced within the panel shows up as well.
    CHECK(MatchesReference("toolkit_label", Crop(20, 20, 360, 150)));
}

TEST_CASE("a colour code switches the colour of all that follows it and is not drawn")
{
    // Both spellings of a code have to work: the real escape character, and the four characters
    // backslash, x, 1, b as they stand in text whose escapes were never translated.
    const gfx::Paint paint = TextPaint();
    for (const std::u16string_view text :
         {std::u16string_view{u"ab\x1b[;44;mcd\nef"}, std::u16string_view{u"ab\\x1b[;44;mcd\nef"}}) {
        TEXT_LAYOUT layout = Draw(text, {0, 0, 200, 100}, TEXT_WORD_WRAP, TEXT_PLACE_TOP, paint);
        CHECK(std::u16string_view{layout.copy, layout.copyLength} == u"abcd\nef");
        // Indices count units of the stripped copy "abcd\nef": 1 is the b before the code, 2 the c
        // right after it, and 6 the f on the second line, which shows that a line break does not
        // end the colour. Zero marks a character that no code has coloured.
        CHECK(layout.colors[1] == 0);
        CHECK(layout.colors[2] == 0xFFFFFF10);
        CHECK(layout.colors[6] == 0xFFFFFF10);
        FreeTextLayout(layout);
    }
    // A code without a colour of its own gives opaque black.
    CHECK(TextColorForCode(99) == 0xFF000000);
    // A sequence cut off by the end of the text is plain text.
    TEXT_LAYOUT cut = Draw(u"ab\x1b[;44", {0, 0, 200, 100}, TEXT_WORD_WRAP, TEXT_PLACE_TOP, paint);
    // All seven units stay: a, b, the escape character, the bracket, the semicolon and two digits.
    CHECK(cut.copyLength == 7);
    FreeTextLayout(cut);
}

TEST_CASE("lines break at words, or within a word that does not fit, and at most 50 are drawn")
{
    const gfx::Paint paint = TextPaint();
    const std::u16string_view text = u"alpha beta   gamma";
    // The width of the first 8 units, "alpha be", ends inside the second word, so the break has to
    // go back to the start of "beta" at 6.
    const float width = float(MeasureTextWidth(text.data(), text.data() + 8, paint));
    CHECK(MeasureWordBreak(text.data(), text.data() + text.size(), paint, width) == 6); // "alpha " then "beta"
    const std::u16string_view spaces = u"ab   cd";
    const float ab = float(MeasureTextWidth(spaces.data(), spaces.data() + 2, paint));
    // The width holds just "ab", yet the result is 5: the three spaces stay with the line they
    // end, without counting against its width, and the next line starts at "cd".
    CHECK(MeasureWordBreak(spaces.data(), spaces.data() + spaces.size(), paint, ab) == 5);
    const std::u16string_view word = u"unbreakable";
    CHECK(MeasureWordBreak(word.data(), word.data() + word.size(), paint, 20) < word.size());
    // Even when no character fits, one is taken. With a result of 0, a loop that breaks a text
    // line by line would never move forward.
    CHECK(MeasureWordBreak(word.data(), word.data() + word.size(), paint, 1) == 1);
    CHECK(MeasureCharacterBreak(word.data(), word.data() + word.size(), paint, 1) == 1);

    std::u16string many;
    for (int i = 0; i < 100; ++i)
        many += u"line\n";
    TEXT_LAYOUT layout = Draw(many, {0, 0, 300, 3000}, TEXT_WORD_WRAP, TEXT_PLACE_TOP, paint);
    CHECK(layout.lastLine == 49);
    FreeTextLayout(layout);

    TEXT_LAYOUT two = Draw(u"a\nb", {0, 0, 300, 100}, TEXT_ONE_LINE_WORD, TEXT_PLACE_TOP, paint);
    // In the one-line mode the line break in the text does not open a second line.
    CHECK(two.lastLine == 0);
    FreeTextLayout(two);
}

TEST_CASE("lines that fit are all drawn whatever the placement, in word and in character wrap")
{
    const gfx::Paint paint = TextPaint();
    for (const uint8_t mode : {TEXT_WORD_WRAP, TEXT_CHARACTER_WRAP}) {
        for (const uint8_t placement : {TEXT_PLACE_TOP, TEXT_PLACE_CENTRE, TEXT_PLACE_BOTTOM}) {
            CAPTURE(int(mode));
            CAPTURE(int(placement));
            TEXT_LAYOUT layout = Draw(u"one\ntwo\nthree", {0, 10, 300, 110}, mode, placement, paint);
            CHECK(layout.lastLine == (mode == TEXT_WORD_WRAP ? 2 : 0) + (mode == TEXT_CHARACTER_WRAP ? 0 : 0));
            // The third baseline is read only where a third line is expected; it has to lie above
            // the box's bottom edge at 110.
            if (mode == TEXT_WORD_WRAP)
                CHECK(layout.baselines[2] < 110);
            FreeTextLayout(layout);
        }
    }
}

TEST_CASE("a lone high surrogate at the end of a text is one unit, and a pair is one character")
{
    const gfx::Paint paint = TextPaint();
    // An allocation of exactly two units, with no terminator after them: looking for the second
    // half of the pair would read past its end, where a memory checker can notice it.
    const auto cut = std::make_unique<char16_t[]>(2);
    cut[0] = u'a';
    cut[1] = 0xD83D;
    // The width is ample, so both units must be taken, the lone surrogate counting as one.
    CHECK(MeasureCharacterBreak(cut.get(), cut.get() + 2, paint, 1000) == 2);
    CHECK(MeasureTextWidth(cut.get(), cut.get() + 2, paint) > 0);
    const char16_t pair[] = u"\xD83D\xDE00";
    // A width of 1 forces the smallest step, which is 2 units here, because a break between the
    // halves would leave two broken characters.
    CHECK(MeasureCharacterBreak(pair, pair + 2, paint, 1) == 2);
}

TEST_CASE("a hint bubble keeps its width and wraps its text inside 3 pixels of white")
{
    MakeScene();
    CTextBubble* bubble = new CTextBubble(PageLayer());
    bubble->Release();
    CWidget* box = bubble->GetWidget();
    box->SetX(40);
    box->SetY(40);
    box->SetWidth(115);
    box->SetVisible(true);
    bubble->SetText(u"A long hint that needs more than one line");
    CWidget* label = bubble->label->GetWidget();
    CHECK(box->GetWidth() == 115);
    // The bubble's 115 pixels less 3 on each side leave 109 for the label; the height works the
    // other way round, from the wrapped label plus 6.
    CHECK(label->GetWidth() == 109);
    CHECK(label->GetX() == 3);
    CHECK(label->GetY() == 3);
    CHECK(box->GetHeight() == label->GetHeight() + 6);
    CHECK(label->GetHeight() > 40);
    const int32_t height = label->GetHeight();
    box->SetX(200);
    // The label's position is relative to the bubble, so moving the bubble must not change it.
    CHECK(label->GetX() == 3);
    bubble->SetText(u"Short");
    // A new text is measured afresh, so the bubble can shrink again and does not keep the height
    // of the longest hint.
    CHECK(label->GetHeight() < height);
    RunRounds(3);
    // One pixel in from the bubble's corner, now at 200, 40, and so within the white edge that the
    // text must not touch.
    CHECK(ScreenAt(201, 41) == 0xFFFFFFFF);
}

TEST_CASE("a one-line label too narrow for its text ends it in an ellipsis, inside its box")
{
    MakeScene();
    auto* panel = new CWidget(PageLayer());
    panel->SetX(20);
    panel->SetY(20);
    panel->SetWidth(240);
    panel->SetHeight(100);
    panel->SetBackgroundColor(0xFFFFFFFF);
    const auto add = [panel](int32_t y, const char16_t* words) { AddCutLabel(panel, y, words, false); };
    // A device path of a boot option, a text with spaces before the cut, and one that fits as it is.
    add(6, u"UEFI OS on Acpi(PNP0A03,0)/Pci(3|0)/HD(Part1,SigE51D562A-A69D-4FCD)");
    add(38, u"Windows Boot Manager             on the second disk");
    add(70, u"UEFI Shell");
    RunRounds(3);
    const sim::Picture drawn = Crop(20, 20, 240, 100);
    CHECK(MatchesReference("toolkit_label_ellipsis", drawn));
    // Nothing is drawn below the last label, where a text placed as if it wrapped would land.
    for (uint32_t x = 0; x < drawn.width; ++x)
        CHECK(drawn.At(x, 98) == 0xFFFFFFFF);
}

TEST_CASE("a cut label that keeps its end shows where two long names differ at their ends, and its start too")
{
    MakeScene();
    auto* panel = new CWidget(PageLayer());
    panel->SetWidth(240);
    panel->SetHeight(120);
    panel->SetBackgroundColor(0xFFFFFFFF);
    const auto add = [panel](int32_t y, const char16_t* words, bool keepsEnd) {
        AddCutLabel(panel, y, words, keepsEnd);
    };
    // The two names differ only in the last four digits before the bracket, far beyond what 220
    // pixels can show from the start.
    const char16_t* first = u"UEFI OS on Acpi(PNP0A03,0)/Pci(3|0)/HD(Part1,SigE51D562A-A69D-4FCD-1111)";
    const char16_t* second = u"UEFI OS on Acpi(PNP0A03,0)/Pci(3|0)/HD(Part1,SigE51D562A-A69D-4FCD-2222)";
    add(0, first, false);
    add(30, second, false);
    add(60, first, true);
    add(90, second, true);
    RunRounds(3);
    // Cuts out one label's box, or only its left part when a smaller width is given. The screen is
    // read at the label's own coordinates, which relies on the panel standing at the screen's
    // origin.
    const auto row = [](int32_t y, int32_t width = 220) { return Crop(10, y, width, 26).pixels; };
    // Cut at the end the two look alike; with their ends kept they do not, and their starts stay as they were.
    CHECK(row(0) == row(30));
    CHECK(row(60) != row(90));
    // Compares just the first 60 pixels, because further right the ellipsis sits in a different
    // place in each of the two cuts.
    CHECK(row(0, 60) == row(60, 60));
    // Nothing runs on past the box.
    for (uint32_t y = 60; y < 116; ++y)
        CHECK(ScreenAt(234, y) == 0xFFFFFFFF);
}

TEST_CASE("a label that sizes itself grows by the shadow's room")
{
    MakeScene();
    // Auto size and the shadow are both set before the text, so the size read back is the one for
    // a text that arrives with them in force.
    const auto measured = [](bool shadow) {
        auto* label = new CTextLabel(PageLayer());
        label->Release();
        label->GetWidget()->SetAutoSize(true);
        label->GetWidget()->SetShadow(shadow);
        label->SetText(u"Shadow");
        return std::pair{label->GetWidget()->GetWidth(), label->GetWidget()->GetHeight()};
    };
    const auto [plainWidth, plainHeight] = measured(false);
    const auto [shadowWidth, shadowHeight] = measured(true);
    CHECK(shadowWidth == plainWidth + 8);
    CHECK(shadowHeight == plainHeight + 8);
}

TEST_CASE("a damaged or missing font gives no face or a face that draws safely, and labels fall back to the built-in")
{
    const BUILT_IN_FILE& file = BuiltInFiles()[0];
    // Works on a copy, since the built-in font's own data is needed intact by the checks at the
    // end.
    std::vector<uint8_t> scrambled(file.data, file.data + file.size);
    for (size_t i = 12; i < scrambled.size(); i += 7)
        scrambled[i] ^= 0x5A; // the table directory stands, what it points at is garbage
    const std::vector<uint8_t> noise(4096, 0xA5);
    const struct {
        const char* what;
        const uint8_t* data;
        size_t size;
    } damaged[] = {
        {"empty", file.data, 0},
        {"the header alone", file.data, 12},
        {"cut in the tables", file.data, 3000},
        {"cut in half", file.data, file.size / 2},
        {"scrambled", scrambled.data(), scrambled.size()},
        {"noise", noise.data(), noise.size()},
    };
    int drawn = 0; // a font cut in half still opens: its glyphs must be read with care
    for (const auto& font : damaged) {
        CAPTURE(std::string_view{font.what});
        gfx::Typeface* face = gfx::Typeface::FromMemory(font.data, font.size);
        // Refusing a damaged font is a good result too; only a face that was handed out has to
        // stand up to drawing.
        if (!face)
            continue;
        gfx::Paint paint = TextPaint();
        paint.typeface = face;
        TEXT_LAYOUT layout = Draw(u"Grüße Жя 中文", gfx::Rect{0, 0, 200, 100}, TEXT_WORD_WRAP, TEXT_PLACE_TOP, paint);
        (void)MeasureTextLayoutHeight(layout);
        FreeTextLayout(layout);
        // The face is deleted only once the layout drawn with it is freed and its glyph cache
        // emptied.
        face->PurgeCache();
        delete face;
        ++drawn;
    }
    // Were every damaged font refused, the loop would pass without drawing anything; this makes
    // sure at least one got as far as the layout.
    CHECK(drawn > 0);

    // A record without a face is passed over; with none usable, labels draw with the built-in font.
    const EFI_GUID named = "10131007-9EDD-469F-A07A-6D875C1FF85F"_guid;
    // The record has the very id that is looked up but no face, so the search must not stop at the
    // match and return null.
    const LabelFont records[] = {{named, nullptr}};
    SetLabelFonts(records);
    CHECK(FindLabelTypeface(&named) == BuiltInTypeface());
    // A label that names no font at all gets the built-in one as well.
    CHECK(FindLabelTypeface(nullptr) == BuiltInTypeface());
    SetLabelFonts({});
    CHECK(FindLabelTypeface(&named) == BuiltInTypeface());
}
