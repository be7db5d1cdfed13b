// The toolkit's file dialog as the presenter sets it up for a request (without running it): the type
// label's mnemonic, the filters and the one shown first.
#include "present_fixture.h"

#include "platform/win32/presenter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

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

// A save answered with a whole path typed in the name box, as a user may paste it, is taken as
// typed (the default extension added), in the dialog's own folder or another.
TEST_F(QtFileDialogTest, AWholePathTypedInTheNameBoxIsTheAnswer) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir("other"));
    QFile existing(root.path() + "/structures.mdl");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {
        {"/exported.mdl", "/exported.mdl"},
        {"/exported", "/exported.mdl"},
        {"/other/exported.mdl", "/other/exported.mdl"},
        {"/structures.mdl", "/structures.mdl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        FileDialogRequest request;
        request.save = true;
        request.filters = {{"Mirrow Files", {"*.mdl"}}};
        request.defaultExtension = "mdl";
        QFileDialog dialog(nullptr, "Save As", root.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog, true);
        win32::SetUpFileDialog(dialog, request);
        dialog.show();
        Pump();
        auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
        ASSERT_TRUE(edit);
        edit->setText(root.path() + c.typed);
        Pump();
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        ASSERT_TRUE(buttons);
        QPushButton* save = buttons->button(QDialogButtonBox::Save);
        ASSERT_TRUE(save);
        EXPECT_TRUE(save->isEnabled());
        save->click();
        Pump();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        ASSERT_FALSE(dialog.selectedFiles().isEmpty());
        EXPECT_EQ(dialog.selectedFiles().front(), root.path() + c.chosen);
    }
}

// A whole path typed in the name box makes the dialog list and complete every folder on the way
// (/tmp among them). Following their changes, a busy shared folder kept the dialog re-reading it
// without end: the processor busy, the user's keys and buttons unanswered.
TEST_F(QtFileDialogTest, TheListingDoesNotFollowChangesOfTheFoldersItShows) {
    FileDialogRequest request;
    request.save = true;
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    win32::SetUpFileDialog(dialog, request);
    const QList<QFileSystemModel*> models = dialog.findChildren<QFileSystemModel*>();
    ASSERT_FALSE(models.isEmpty());
    for (QFileSystemModel* model : models) EXPECT_TRUE(model->testOption(QFileSystemModel::DontWatchForChanges));
}

}  // namespace
