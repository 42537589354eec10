/*
 * Checks the symbol set: each listed name resolves through symbolNamed, paints at least one
 * visible pixel at 24 px, and tints wholly to the colour asked for. Unknown names give no symbol
 * and a null icon, and the start and end chevrons trade places under right-to-left. drawn and
 * anythingPainted render through the same icon(...).pixmap path that screens use and scan the
 * result pixel by pixel.
 */
#include "components/ui/Symbols.h"

#include <QImage>
#include <QTest>

using namespace kelvaro::ui::symbols;

namespace {

// Rendering to a QImage lets two symbols be compared pixel for pixel with QCOMPARE; the direction
// is passed to icon, so mirroring is decided there and not by a widget.
QImage drawn(Symbol symbol, Qt::LayoutDirection direction = Qt::LeftToRight) {
    return icon(symbol, Qt::black, 24, direction).pixmap(24, 24).toImage();
}

bool anythingPainted(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Any alpha above zero counts as painted, so a fully transparent 24 x 24 image returns
            // false only after all 576 pixels are checked.
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

class TestSymbols : public QObject {
    Q_OBJECT
private slots:
    // Every symbol has its artwork (a file missing from the resources draws nothing), in the
    // colour asked for, and its name leads back to it.
    void everySymbolIsDrawnAndNamed_data() {
        QTest::addColumn<QString>("name");
        for (const char* name :
             {"globe",  "search", "close",   "chevron-start", "chevron-end", "inbox",
              "wrench", "user",   "cart",    "gear",          "house",       "logout",
              "menu",   "people", "plus",    "receipt",       "shield",      "smartphone",
              "store",  "truck",  "wallet",  "box",           "console",     "desktop",
              "laptop", "other",  "pencil",  "smartwatch",    "tablet",      "tag",
              "trash",  "upload", "warning", "columns",       "list",        "printer"}) {
            QTest::newRow(name) << QString::fromLatin1(name);
        }
    }
    void everySymbolIsDrawnAndNamed() {
        QFETCH(QString, name);
        const std::optional<Symbol> symbol = symbolNamed(name);
        QVERIFY(symbol);
        QVERIFY(anythingPainted(drawn(*symbol)));
        // This goes through the name overload of icon, so lookup by string is drawn as well as
        // lookup by enum.
        const QImage red = icon(name, Qt::red, 24).pixmap(24, 24).toImage();
        bool onlyRed = true;
        for (int y = 0; y < red.height(); ++y) {
            for (int x = 0; x < red.width(); ++x) {
                const QColor c = red.pixelColor(x, y);
                // A pixel passes if it is fully transparent or has no green and no blue; black or
                // grey artwork left untinted fails, while partly transparent red edges pass.
                onlyRed = onlyRed && (c.alpha() == 0 || (c.green() == 0 && c.blue() == 0));
            }
        }
        QVERIFY(onlyRed);
    }

    void unknownNamesGiveNoSymbol() {
        QVERIFY(!symbolNamed(QStringLiteral("unicorn")));
        // The colour-only overload leaves the size at its default; an unknown name must still give
        // a null icon.
        QVERIFY(icon(QStringLiteral("unicorn"), Qt::black).isNull());
    }

    // The chevrons point where a line starts and ends, so they swap in right-to-left.
    void chevronsFollowTheDirection() {
        // Each right-to-left chevron must equal the opposite left-to-right one exactly, pixel for
        // pixel.
        QCOMPARE(drawn(Symbol::ChevronStart, Qt::RightToLeft), drawn(Symbol::ChevronEnd));
        QCOMPARE(drawn(Symbol::ChevronEnd, Qt::RightToLeft), drawn(Symbol::ChevronStart));
        // Without this, two identical chevrons would satisfy both comparisons above.
        QVERIFY(drawn(Symbol::ChevronStart) != drawn(Symbol::ChevronEnd));
    }
};

QTEST_MAIN(TestSymbols)
#include "tst_symbols.moc"
