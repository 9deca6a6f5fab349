// The fonts that device contexts draw with, made once. Whether a face can be
// used is decided once per face and character set; a description's QFont and
// metrics, the advance widths of the texts drawn in it and the lines that
// DrawText breaks them into are kept with it, so a paint that draws what the
// last one drew measures nothing anew. All of it is forgotten when the
// installed fonts or the application font change.
#pragma once
#include <QFont>
#include <QFontMetrics>
#include <QStaticText>
#include <QString>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/logfont.h"

class QPaintDevice;

namespace platform {

// One font at the resolution of one kind of device.
class DrawingFont {
public:
    // `keep`: whether measured texts and line breaks are kept.
    DrawingFont(const QFont& font, const QPaintDevice* device, bool keep);

    const QFont& Font() const { return font_; }
    const QFontMetrics& Metrics() const { return metrics_; }

    // A text of code page 1251 in Qt's form, with its advance width and,
    // when the font keeps its texts, the text laid out once for drawing
    // (none for a text that holds control characters).
    struct Measured {
        QString text;
        int advance = 0;
        std::shared_ptr<QStaticText> laidOut;
    };
    Measured Measure(std::string_view cp1251) const;

    // The lines DrawText draws for the text in a rectangle of `width`
    // (LayoutTextLines), each with its advance width.
    using Lines = std::vector<Measured>;
    std::shared_ptr<const Lines> Layout(std::string_view cp1251, int width, unsigned format) const;

private:
    Measured MeasureAnew(std::string_view cp1251) const;

    // Texts are looked up by their bytes without making a string of them.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    template <class Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    QFont font_;
    QFontMetrics metrics_;
    bool keep_;
    mutable std::mutex mutex_;
    mutable TextMap<Measured> measured_;
    mutable TextMap<std::shared_ptr<const Lines>> layouts_;
};

// The font a description stands for on the device; null: the device
// context's default font (the application font at its pixel size).
std::shared_ptr<const DrawingFont> FontFor(const LOGFONT* description, const QPaintDevice* device);

// Forgets every decided face and made font.
void ClearFontCaches();

// Whether fonts are kept at all (on by default). Off, every call decides and
// makes its font anew, as tests compare with.
void SetFontCaching(bool on);
bool FontCaching();

}  // namespace platform
