/*
 * Turns LOGFONT descriptions into Qt fonts and caches the results: whether a face can be created,
 * the default font, the system message font, and one DrawingFont per description and device
 * resolution, which in turn keeps its measured texts and line layouts. All these caches share one
 * FontCaches under one mutex. Every cached lookup first calls Watch, which empties them when the
 * application object is not the one they were made under, and hooks font database and application
 * font changes to ClearFontCaches. A value is built with the lock dropped, so two threads may
 * build the same entry; the map keeps the first stored.
 */
#include "platform/qt/font_cache.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "platform/device_context.h"
#include "platform/qt/qt_device_context.h"
#include "platform/qt/qt_text.h"

namespace platform {
namespace {

// Texts and line breaks kept per font; past this many the font starts over,
// so a stream of ever new texts cannot grow it without end.
constexpr std::size_t kKeptTextsPerFont = 4096;

// Installed faces that stand in for the faces of Windows that settings files
// and the system's own fall-backs name.
void InstallFaceSubstitutions() {
    // call_once fills the substitution table once per process, even when several threads ask for
    // fonts at once.
    static std::once_flag once;
    std::call_once(once, [] {
        const QStringList serif = {QStringLiteral("DejaVu Serif"), QStringLiteral("Liberation Serif"), QStringLiteral("FreeSerif")};
        const QStringList mono = {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono"), QStringLiteral("FreeMono")};
        const QStringList sans = {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"), QStringLiteral("FreeSans")};
        for (const QString& face : {QStringLiteral("Roman"), QStringLiteral("Times"), QStringLiteral("Times New Roman"), QStringLiteral("MS Serif")})
            QFont::insertSubstitutions(face, serif);
        for (const QString& face : {QStringLiteral("Courier"), QStringLiteral("Courier New"), QStringLiteral("Lucida Console"),
                                    QStringLiteral("Fixedsys"), QStringLiteral("Terminal")})
            QFont::insertSubstitutions(face, mono);
        for (const QString& face : {QStringLiteral("MS Sans Serif"), QStringLiteral("Microsoft Sans Serif"),
                                    QStringLiteral("MS Shell Dlg"), QStringLiteral("MS Shell Dlg 2"), QStringLiteral("System"),
                                    QStringLiteral("Arial"), QStringLiteral("Tahoma"), QStringLiteral("Verdana"), QStringLiteral("Segoe UI")})
            QFont::insertSubstitutions(face, sans);
    });
}

QFont MakeDefaultFont() {
    QFont font = QGuiApplication::font();
    // QFontInfo gives the pixel size the font resolves to, so the copy keeps a fixed pixel size
    // instead of a point size.
    font.setPixelSize(QFontInfo(font).pixelSize());
    return font;
}

int ClampedPixels(std::int32_t height) {
    // Only the magnitude is taken here; widening to long long before llabs keeps INT32_MIN from
    // overflowing, e.g. -2147483648 becomes 2147483648 and is then capped at kMaxFontPixels.
    long long pixels = std::llabs(static_cast<long long>(height));
    return static_cast<int>(std::min<long long>(pixels, kMaxFontPixels));
}

bool FaceCanBeCreated(const LOGFONT& description) {
    // An empty face name means the default font, which can always be made.
    if (description.lfFaceName[0] == '\0') return true;
    QString face = ToQString(description.lfFaceName);
    QStringList candidates = QFont::substitutes(face);
    candidates.prepend(face);
    for (const QString& family : candidates) {
        if (!QFontDatabase::hasFamily(family)) continue;
        // Without the Russian charset any installed candidate will do; with it the family must
        // also cover Cyrillic, otherwise the next substitute is tried.
        if (description.lfCharSet != RUSSIAN_CHARSET) return true;
        if (QFontDatabase::writingSystems(family).contains(QFontDatabase::Cyrillic)) return true;
    }
    return false;
}

LOGFONT MakeSystemMessageFont() {
    QFont font = QGuiApplication::font();
    QFontInfo info(font);
    LOGFONT description;
    // Negative, so that LogFontToQFont reads it as a character height and not as a cell height.
    description.lfHeight = -info.pixelSize();
    description.lfWeight = info.weight();
    description.lfItalic = info.italic() ? 1 : 0;
    // The charset follows the family's writing systems, so the description passes the Cyrillic
    // check of FaceCanBeCreated.
    description.lfCharSet =
        QFontDatabase::writingSystems(info.family()).contains(QFontDatabase::Cyrillic)
            ? RUSSIAN_CHARSET
            : DEFAULT_CHARSET;
    SetFaceName(description, FromQString(info.family()).c_str());
    return description;
}

// When false, every function builds its result afresh and nothing is stored.
std::atomic<bool> caching{true};

// Empties the caches when the application font changes; it lives as a child
// of the application object.
class ApplicationFontWatch : public QObject {
public:
    explicit ApplicationFontWatch(QObject* app) : QObject(app) { app->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Only the application's own events are looked at: events that other
        // threads post to other receivers pass through here too.
        if (watched == parent() && event->type() == QEvent::ApplicationFontChange) ClearFontCaches();
        return QObject::eventFilter(watched, event);
    }
};

// Everything decided and made so far, for the application object it was
// made under.
struct FontCaches {
    std::mutex mutex;
    // QPointer turns null when the application object is destroyed, so a later application object
    // never matches the old one.
    QPointer<QCoreApplication> watched;
    // Tells "never watched" apart from "watched while no application object existed", both of
    // which leave watched null.
    bool watching = false;
    // face name + charset class -> whether a font can be created
    std::unordered_map<std::string, bool> faces;
    // LOGFONT bytes (or "" for the default font) + resolution -> font
    std::unordered_map<std::string, std::shared_ptr<const DrawingFont>> fonts;
    std::unique_ptr<QFont> default_font;
    std::unique_ptr<LOGFONT> message_font;

    void Clear() {
        faces.clear();
        fonts.clear();
        default_font.reset();
        message_font.reset();
    }
    // Caller holds the mutex. The caches are emptied when fonts are added
    // to or removed from the font database, or the application font changes.
    void Watch() {
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        // Example: after one application object is destroyed and a second one made, watched is
        // null and app is the new object, so the caches built under the first are dropped and the
        // new object is hooked.
        if (watching && watched == app) return;
        Clear();
        watched = app;
        watching = true;
        if (!app) return;
        QObject::connect(app, &QGuiApplication::fontDatabaseChanged, app, [] { ClearFontCaches(); });
        // The filter object must live in the application's thread; from another thread its
        // creation is queued to the event loop, and until that runs an application font change
        // goes unnoticed.
        if (QThread::currentThread() == app->thread())
            new ApplicationFontWatch(app);
        else
            QMetaObject::invokeMethod(app, [app] { new ApplicationFontWatch(app); }, Qt::QueuedConnection);
    }
};

FontCaches& Caches() {
    static FontCaches caches;
    return caches;
}

std::string FaceKey(const LOGFONT& description) {
    // strnlen stops at LF_FACESIZE, so a name without a closing zero still gives a bounded key;
    // only Russian versus any other charset is kept, as FaceCanBeCreated distinguishes nothing
    // more.
    std::string key(description.lfFaceName, strnlen(description.lfFaceName, LF_FACESIZE));
    key += description.lfCharSet == RUSSIAN_CHARSET ? '\1' : '\0';
    return key;
}

std::string FontKey(const LOGFONT* description, const QPaintDevice* device) {
    std::string key;
    // The whole structure as raw bytes, so descriptions differing in any field get different
    // fonts; a null description leaves only the resolution bytes.
    if (description) key.assign(reinterpret_cast<const char*>(description), sizeof(LOGFONT));
    // With no device both resolutions are 0, a key of its own.
    const int dpi[2] = {device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0};
    key.append(reinterpret_cast<const char*>(dpi), sizeof dpi);
    return key;
}

QFont DefaultFont() {
    if (!caching.load()) return MakeDefaultFont();
    FontCaches& c = Caches();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.Watch();
    if (!c.default_font) c.default_font = std::make_unique<QFont>(MakeDefaultFont());
    return *c.default_font;
}

}  // namespace

QFont LogFontToQFont(const LOGFONT& description) {
    InstallFaceSubstitutions();
    // Starting from the default font lets every field the description leaves at zero keep the
    // application font's value.
    QFont font = DefaultFont();
    if (description.lfFaceName[0] != '\0') font.setFamily(ToQString(description.lfFaceName));
    // A zero height gives 0 pixels and keeps the default font's size.
    int pixels = ClampedPixels(description.lfHeight);
    if (pixels > 0) {
        font.setPixelSize(pixels);
        // A negative height is used directly as the character height.
        if (description.lfHeight > 0) {
            // A cell height: scale the character height so that ascent plus
            // descent comes to the asked height.
            int cell = QFontMetrics(font).height();
            // Example: asked for 20, a font at 20 pixels measures a 24-pixel line, so (400 + 12) /
            // 24 = 17 pixels; rounded to nearest and never below 1.
            if (cell > 0) font.setPixelSize(std::max(1, (pixels * pixels + cell / 2) / cell));
        }
    }
    // A zero or negative weight gives normal; weights above 1000 are capped at 1000.
    if (description.lfWeight > 0)
        font.setWeight(static_cast<QFont::Weight>(std::min<std::int32_t>(description.lfWeight, 1000)));
    else
        font.setWeight(QFont::Normal);
    font.setItalic(description.lfItalic != 0);
    font.setUnderline(description.lfUnderline != 0);
    font.setStrikeOut(description.lfStrikeOut != 0);
    // Quality values between these two leave the default style strategy.
    if (description.lfQuality == NONANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::NoAntialias);
    else if (description.lfQuality >= ANTIALIASED_QUALITY)
        font.setStyleStrategy(QFont::PreferAntialias);
    font.setKerning(false);
    return font;
}

bool CanCreateFont(const LOGFONT& description) {
    InstallFaceSubstitutions();
    if (description.lfFaceName[0] == '\0') return true;
    if (!caching.load()) return FaceCanBeCreated(description);
    FontCaches& c = Caches();
    const std::string key = FaceKey(description);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.Watch();
        if (auto found = c.faces.find(key); found != c.faces.end()) return found->second;
    }
    // Decided without the lock; if another thread stored the key meanwhile, emplace keeps that
    // value and this call returns its own.
    const bool can = FaceCanBeCreated(description);
    std::lock_guard<std::mutex> lock(c.mutex);
    c.faces.emplace(key, can);
    return can;
}

LOGFONT SystemMessageFont() {
    if (!caching.load()) return MakeSystemMessageFont();
    FontCaches& c = Caches();
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.Watch();
        if (c.message_font) return *c.message_font;
    }
    LOGFONT font = MakeSystemMessageFont();
    std::lock_guard<std::mutex> lock(c.mutex);
    // The first message font stored stays; a later builder returns its own copy without replacing
    // it.
    if (!c.message_font) c.message_font = std::make_unique<LOGFONT>(font);
    return font;
}

std::shared_ptr<const DrawingFont> FontFor(const LOGFONT* description, const QPaintDevice* device) {
    // keep is true only for cached fonts, so a font built for one call does not store measures and
    // layouts nobody will reuse.
    auto make = [&](bool keep) {
        return std::make_shared<const DrawingFont>(description ? LogFontToQFont(*description) : DefaultFont(),
                                                   device, keep);
    };
    if (!caching.load()) return make(false);
    FontCaches& c = Caches();
    const std::string key = FontKey(description, device);
    {
        std::lock_guard<std::mutex> lock(c.mutex);
        c.Watch();
        if (auto found = c.fonts.find(key); found != c.fonts.end()) return found->second;
    }
    std::shared_ptr<const DrawingFont> font = make(true);
    std::lock_guard<std::mutex> lock(c.mutex);
    // emplace returns the entry already there when another thread stored first, so all callers
    // share one DrawingFont per key.
    return c.fonts.emplace(key, std::move(font)).first->second;
}

void ClearFontCaches() {
    FontCaches& c = Caches();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.Clear();
}

void SetFontCaching(bool on) {
    // Switching either way empties the caches, so nothing built before the switch is served after
    // it.
    caching.store(on);
    ClearFontCaches();
}

bool FontCaching() { return caching.load(); }

DrawingFont::DrawingFont(const QFont& font, const QPaintDevice* device, bool keep)
    : font_(font), metrics_(font, device), keep_(keep) {}

DrawingFont::Measured DrawingFont::MeasureAnew(std::string_view cp1251) const {
    Measured m;
    m.text = ToQString(cp1251);
    m.advance = metrics_.horizontalAdvance(m.text);
    // Control characters (below 0x20, such as tab or line feed) exclude a text from the prepared
    // static form.
    const bool plain = std::none_of(cp1251.begin(), cp1251.end(),
                                    [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // Uncached fonts return only the text and its advance, without a prepared QStaticText.
    if (keep_ && plain) {
        m.laidOut = std::make_shared<QStaticText>(m.text);
        m.laidOut->setTextFormat(Qt::PlainText);
        m.laidOut->prepare(QTransform(), font_);
    }
    return m;
}

DrawingFont::Measured DrawingFont::Measure(std::string_view cp1251) const {
    if (!keep_) return MeasureAnew(cp1251);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto found = measured_.find(cp1251); found != measured_.end()) return found->second;
    }
    Measured m = MeasureAnew(cp1251);
    std::lock_guard<std::mutex> lock(mutex_);
    // A full map is emptied whole rather than trimmed: the 4096th new text clears it and is then
    // the only one kept.
    if (measured_.size() >= kKeptTextsPerFont) measured_.clear();
    measured_.emplace(std::string(cp1251), m);
    return m;
}

std::shared_ptr<const DrawingFont::Lines> DrawingFont::Layout(std::string_view cp1251, int width,
                                                              unsigned format) const {
    auto lay_out = [&] {
        // Line breaking measures each candidate piece with the same metrics that measure the
        // finished lines.
        auto measure = [this](std::string_view s) { return metrics_.horizontalAdvance(ToQString(s)); };
        auto lines = std::make_shared<Lines>();
        for (const std::string& line : LayoutTextLines(cp1251, width, format, measure))
            lines->push_back(MeasureAnew(line));
        return std::shared_ptr<const Lines>(std::move(lines));
    };
    if (!keep_) return lay_out();
    // One buffer per thread, reused between calls, so no lock is needed for it.
    thread_local std::string key;  // kept, so a lookup makes no string
    key.clear();
    // Width and format have fixed sizes ahead of the text, so two different triples can never give
    // the same key.
    key.append(reinterpret_cast<const char*>(&width), sizeof width);
    key.append(reinterpret_cast<const char*>(&format), sizeof format);
    key.append(cp1251);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (auto found = layouts_.find(key); found != layouts_.end()) return found->second;
    }
    std::shared_ptr<const Lines> lines = lay_out();
    std::lock_guard<std::mutex> lock(mutex_);
    // Emptied whole when full, as the measured texts are.
    if (layouts_.size() >= kKeptTextsPerFont) layouts_.clear();
    layouts_.emplace(key, lines);
    return lines;
}

}  // namespace platform
