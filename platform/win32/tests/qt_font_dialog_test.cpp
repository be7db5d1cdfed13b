// The toolkit's font dialog as the presenter opens it on a request's initial font (without running
// it): the style list starts on the face's style of that weight and slant.
#include "present_fixture.h"

#include "platform/win32/presenter.h"

#include <QFontDatabase>
#include <QFontDialog>

namespace {

class QtFontDialogTest : public PresentTest {};

TEST_F(QtFontDialogTest, TheStyleListStartsOnTheInitialFontsWeightAndSlant) {
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans"));  // fonts-dejavu-core
    struct Case {
        int weight;
        bool italic;
    };
    // DejaVu Sans names its styles "Book", "Oblique", "Bold" and "Bold Oblique".
    const Case cases[] = {{400, false}, {0, false}, {700, false}, {400, true}, {700, true}};
    for (const Case& c : cases) {
        FontChoice initial;
        initial.face = "DejaVu Sans";
        initial.pointSizeTenths = 110;
        initial.weight = c.weight == 0 ? 400 : c.weight;
        initial.italic = c.italic;
        QFontDialog dialog;
        dialog.setOption(QFontDialog::DontUseNativeDialog, true);
        dialog.setCurrentFont(win32::InitialDialogFont(initial));
        const QFont shown = dialog.currentFont();
        EXPECT_EQ(shown.family().toStdString(), "DejaVu Sans");
        EXPECT_EQ(c.italic, shown.italic()) << "weight " << c.weight << (c.italic ? " italic" : "");
        EXPECT_EQ(c.weight == 700, shown.weight() >= QFont::Bold) << "weight " << c.weight << (c.italic ? " italic" : "");
        EXPECT_EQ(11, shown.pointSize());
    }
}

}  // namespace
