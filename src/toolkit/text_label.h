// The one component that draws text: it owns a widget, keeps its own copy of the caller's UTF-16 text, measures and
// breaks it with the glyph advances of its face, and sizes its widget to the text when the widget asks for it.
#pragma once

#include "toolkit/component.h"
#include "toolkit/text_layout.h"
#include "uefi/base.h"

class CTextLabel : public CComponent {
public:
    static constexpr int32_t LabelMiddle = 3;

    explicit CTextLabel(CWidget* parent);

    // The label shows a copy of the text, so the caller may free or change its own at once. Without memory for
    // the copy the label keeps the text it has.
    void SetText(const char16_t* newText, uint32_t flags = 0);
    void Paint(gfx::Canvas& canvas) override;

    int32_t fontSize = 18;
    int32_t horizontalMargin = 0;
    int32_t verticalMargin = 0;
    bool glow = false;
    int32_t glowRadius = 0;
    int32_t verticalAlignment = 1; // 0 top; 1 ends the text at the bottom of the box's lower half; 2 bottom; 3 middle
    int32_t horizontalAlignment = 0;
    const char16_t* text = nullptr; // the label's own copy; null until the first SetText
    int32_t length = 0;
    bool multiLine = true;
    bool wordBreak = true;
    // A one-line text wider than its box is cut where an ellipsis still fits after it.
    bool ellipsis = false;
    // A cut text keeps its end as well, the ellipsis in its middle: names that differ only at the end stay apart.
    bool keepsEnd = false;
    float lineSpacingFactor = 1.0f;
    float extraLineSpacing = 4.0f;
    int32_t shadowMargin = 4;
    int32_t rightInset = 0;
    int32_t xOffset = 0;
    uint32_t shadowColor = 0xFF000000;
    const char* familyName = "Helvetica";
    const EFI_GUID* fontId = nullptr;
    bool cursorShown = false;
    uint16_t cursorPosition = 0;
    gfx::Rect textBox;
    TEXT_LAYOUT layout;

protected:
    ~CTextLabel() override;

private:
    uint8_t Mode() const;
    gfx::Paint MeasuringPaint() const;
    void DrawShadowText(gfx::Canvas& canvas);
    void DrawEmptyCursor(gfx::Canvas& canvas);
    void ApplyVerticalAlignment(TEXT_LAYOUT& target, gfx::Rect& box);
    float BlockHeight(const TEXT_LAYOUT& target) const;
    // The length of the text's start that fits before an ellipsis in the width; the whole length when all fits.
    size_t FittingLength(const char16_t* start, size_t count, float width) const;
    // The length of the text's end that fits in the width.
    size_t FittingEndLength(const char16_t* start, size_t count, float width) const;

    gfx::Paint paint;
};
