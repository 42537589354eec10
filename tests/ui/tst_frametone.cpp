#include "components/ui/Card.h"
#include "components/ui/Style.h"
#include "components/ui/Theme.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using namespace kelvaro;

Q_DECLARE_METATYPE(kelvaro::ui::Tone)

// A card's edge takes the colour of the tone set with ui::setFrameTone, drawn by the
// application style sheet; Neutral keeps the plain edge.
class TestFrameTone : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { ui::applyApplicationStyle(*qApp); }

    void edgeTakesTheTone_data() {
        QTest::addColumn<ui::Tone>("tone");
        QTest::addColumn<QColor>("edge");
        QTest::newRow("neutral") << ui::Tone::Neutral << ui::theme::Border;
        QTest::newRow("danger") << ui::Tone::Danger << ui::theme::toneStrong(ui::Tone::Danger);
        QTest::newRow("warning") << ui::Tone::Warning << ui::theme::toneStrong(ui::Tone::Warning);
    }
    void edgeTakesTheTone() {
        QFETCH(ui::Tone, tone);
        QFETCH(QColor, edge);
        ui::Card card;
        card.resize(200, 100);
        ui::setFrameTone(&card, ui::Tone::Danger);
        ui::setFrameTone(&card, tone); // a tone changed back is drawn anew
        const QImage image = card.grab().toImage();
        // Half way down the start edge, past the rounded corner.
        QCOMPARE(image.pixelColor(0, image.height() / 2).rgb(), edge.rgb());
        QCOMPARE(image.pixelColor(image.width() / 2, image.height() / 2).rgb(),
                 ui::theme::White.rgb());
    }
};

QTEST_MAIN(TestFrameTone)
#include "tst_frametone.moc"
