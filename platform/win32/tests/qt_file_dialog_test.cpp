// The toolkit's file dialog as the presenter sets it up for a request (without running it): the type
// label's mnemonic, the filters and the one shown first.
#include "present_fixture.h"

#include "platform/win32/presenter.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>

namespace {

class QtFileDialogTest : public PresentTest {};

TEST_F(QtFileDialogTest, TheTypeLabelsMnemonicLeadsToTheTypeBoxInsteadOfShowingAnAmpersand) {
    FileDialogRequest request;
    request.typeLabel = "List Files Of &Type:";
    request.filters = {{"Organisations (*.org)", {"*.org"}}, {"All Files (*.*)", {"*.*"}}};
    request.filterIndex = 1;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    win32::SetUpFileDialog(dialog, request);

    auto* label = dialog.findChild<QLabel*>("fileTypeLabel");
    auto* combo = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_TRUE(label && combo);
    EXPECT_EQ(label->text().toStdString(), "List Files Of &Type:");
    // Without a buddy a label paints "&" literally; with one it underlines "T" and Alt+T focuses it.
    EXPECT_EQ(label->buddy(), combo);
    EXPECT_EQ(dialog.nameFilters(), (QStringList{"Organisations (*.org)", "All Files (*.*)"}));
    EXPECT_EQ(dialog.selectedNameFilter().toStdString(), "All Files (*.*)");
}

}  // namespace
