// Font loading: the MS Sans Serif, Liberation Sans and EB Garamond faces the windows use (Wine's
// files from their folder, the others where fontconfig lists them).
#include "support/fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>
#include <system_error>
#include <thread>

namespace {

// The thread that reads the font configuration ahead of the first face lookup.
class Prefetch {
public:
    ~Prefetch() { finish(); }
    void start() {
        if (m_thread.joinable())
            return;
        try {
            m_thread = std::thread([] { FcInit(); });
        } catch (const std::system_error&) {
            // No thread to be had: Qt reads the configuration itself when it needs it.
        }
    }
    void finish() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

Prefetch& prefetch() {
    static Prefetch instance;
    return instance;
}

struct Faces {
    QString sansSerif;
    QString sansSerifBold;
    QString startLabel;
    QString garamond;
};

// The file of an installed upright face, as fontconfig lists it: FAMILY at WEIGHT (FC_WEIGHT_*),
// the newest version where several are installed; empty when there is none. Debian's packages
// keep a face in folders that differ from release to release (Liberation's version 2 faces in
// fonts/truetype/liberation2 on Debian 12, in fonts/truetype/liberation on Debian 13).
QString fontFile(const char* family, int weight) {
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_FONTVERSION, nullptr);
    QString file;
    if (pattern && objects &&
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family)) &&
        FcPatternAddInteger(pattern, FC_WEIGHT, weight) &&
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN)) {
        if (FcFontSet* fonts = FcFontList(nullptr, pattern, objects)) {
            int newest = -1;
            for (int i = 0; i < fonts->nfont; ++i) {
                FcChar8* path = nullptr;
                int version = 0;
                if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &path) != FcResultMatch)
                    continue;
                FcPatternGetInteger(fonts->fonts[i], FC_FONTVERSION, 0, &version);
                if (version > newest) {
                    newest = version;
                    file = QString::fromLocal8Bit(reinterpret_cast<const char*>(path));
                }
            }
            FcFontSetDestroy(fonts);
        }
    }
    if (objects)
        FcObjectSetDestroy(objects);
    if (pattern)
        FcPatternDestroy(pattern);
    return file;
}

QString loadFace(const QString& file, const QString& fallback) {
    if (file.isEmpty())
        return fallback;
    const int id = QFontDatabase::addApplicationFont(file);
    if (id >= 0) {
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (!families.isEmpty())
            return families.front();
    }
    return fallback;
}

Faces loadFaces() {
    // Qt's font database starts from fontconfig's configuration: wait for the early read.
    prefetch().finish();
    return Faces{
        loadFace(QStringLiteral(VELMORA_WINE_FONTS "/ms_sans_serif.ttf"), QStringLiteral("Sans")),
        loadFace(QStringLiteral(VELMORA_WINE_FONTS "/tahomabd.ttf"), QStringLiteral("Sans")),
        loadFace(fontFile("Liberation Sans", FC_WEIGHT_BOLD), QStringLiteral("Sans")),
        loadFace(fontFile("EB Garamond 12", FC_WEIGHT_REGULAR), QStringLiteral("Serif")),
    };
}

const Faces& faces() {
    static const Faces loaded = loadFaces();
    return loaded;
}

// Only a scaled screen needs it, so it is not read at every start.
const QString& sansSerifOutline() {
    static const QString family = [] {
        prefetch().finish();
        return loadFace(QStringLiteral(VELMORA_WINE_FONTS "/tahoma.ttf"), QStringLiteral("Sans"));
    }();
    return family;
}

QFont pixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace

void prefetchFonts() {
    prefetch().start();
}

// The MS Sans Serif file holds bitmaps for a few pixel sizes and no outlines: on a scaled
// screen its letters stay small and spread apart, so Tahoma, the outline face closest to it,
// stands in there.
QFont defaultFont() {
    const bool scaled = qGuiApp && qGuiApp->devicePixelRatio() > 1.0;
    return pixelFont(scaled ? sansSerifOutline() : faces().sansSerif, 11);
}

QFont boldFont() {
    QFont font = pixelFont(faces().sansSerifBold, 11);
    font.setBold(true);
    return font;
}

QFont startLabelFont() {
    QFont font = pixelFont(faces().startLabel, 16);
    font.setBold(true);
    return font;
}

QFont linkFont() {
    QFont font = pixelFont(faces().garamond, 11);
    font.setUnderline(true);
    return font;
}
