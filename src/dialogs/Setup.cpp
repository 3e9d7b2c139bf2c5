/*
 * Builds the three-page setup dialog and moves the settings between its widgets and a TInitParam.
 * Execute builds the form, then calls Fill, then CentreOnScreen, then exec, and calls Store only
 * when OK was pressed. The page builders create the widgets and assign them to the members, so
 * each member stays null until the constructor has called its page's builder, and Fill and Store
 * use every member. The helpers convert values in both directions. EditedText keeps untouched
 * bytes, ToSetting and ToBox clamp between the boxes' unsigned values and the signed settings, and
 * TenthsOf scales seconds for the length box. ShowMissingPrograms runs after Fill and again on
 * each change of a media tool field.
 */
#include "Setup.h"

#include "controls/EditButton.h"
#include "controls/SpinBtns.h"
#include "core/StrLibs.h"
#include "look/LookGroups.h"
#include "platform/DisplayPlatform.h"
#include "platform/ProgramStart.h"
#include "platform/Prompt.h"
#include "platform/Text.h"
#include "settings/IniParam.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The minimum width of every program field, media tools and special tools alike.
constexpr int kProgramFieldWidth = 300;

// The name is read as Latin-1 because every caller passes a plain ASCII literal.
QLabel *NewLabel(const char *name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QCheckBox *NewCheckBox(const char *name, const QString &caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A field the user did not touch keeps its exact bytes, even ones that are not valid UTF-8.
std::string EditedText(const QString &shown, const std::string &stored)
{
    // If the shown text equals the display form of the stored bytes, those bytes come back
    // unchanged; any edit sends the shown text through ToBytes.
    return shown == ToDisplay(stored) ? stored : ToBytes(shown);
}

// The numeric boxes read unsigned; the settings hold signed 32-bit numbers.
std::int32_t ToSetting(std::uint32_t value)
{
    // A value above the signed maximum is held at it: 3000000000 becomes 2147483647.
    return std::int32_t(std::min<std::uint32_t>(value, std::numeric_limits<std::int32_t>::max()));
}

std::uint32_t ToBox(std::int32_t value)
{
    // A negative setting shows as zero: -1 becomes 0.
    return std::uint32_t(std::max(value, 0));
}

// Seconds as the tenths a box with one decimal shows, rounded.
std::uint32_t TenthsOf(double seconds)
{
    // std::lround rounds halves away from zero, so 1.25 seconds gives 12.5 and then 13 tenths,
    // shown as 1.3. Negative results are clamped to 0.
    return std::uint32_t(std::clamp(std::lround(seconds * 10), 0L, long(UINT32_MAX)));
}

} // namespace

// The page builders run inside addTab, so every member they set exists before the constructor
// returns.
TSetupForm::TSetupForm(QWidget *parent)
    : QDialog(parent), PageControl1(new QTabWidget(this)), Button1(new QPushButton(tr("OK"), this)),
      Button2(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("SetupForm"));
    setWindowTitle(tr("Setup..."));
    // The hint is set before the dialog is first shown, so no re-show is needed.
    setWindowFlag(Qt::WindowStaysOnTopHint);

    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->addTab(NewGeneralPage(), tr("General"));
    PageControl1->addTab(NewMediaToolsPage(), tr("Media Tools"));
    // The special page is always built, so its fields can always be filled and stored; Fill only
    // hides its tab.
    PageControl1->addTab(NewSpecialPage(), tr("Special..."));

    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(buttons);
    // The dialog takes the layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TSetupForm::NewGeneralPage()
{
    // Built without a parent; addTab makes the tab widget its owner.
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet1"));

    auto *group = new QGroupBox(tr("Folder Property Default Setup"), page);
    group->setObjectName(QStringLiteral("GroupBox2"));
    ExtList = new QComboBox(group);
    ExtList->setObjectName(QStringLiteral("ExtList"));
    ExtList->setEditable(true);
    ExtList->setInsertPolicy(QComboBox::NoInsert); // the history grows only when confirmed
    // The field is wide enough for 16 characters, whatever the history items hold.
    ExtList->setMinimumContentsLength(16);
    DivSize = new TValueEdit(group);
    DivSize->setObjectName(QStringLiteral("DivSize"));
    DivSize->SetMaxColumn(0);
    DivSize->SetScale(0);
    DivSize->SetBase(1);
    DivSize->setFixedWidth(80);
    SubCheck = NewCheckBox("SubCheck", tr("Recursive SubFolder..."), group);

    auto *roundRow = new QHBoxLayout;
    roundRow->addWidget(DivSize);
    roundRow->addWidget(NewLabel("Label8", tr("bytes"), group));
    roundRow->addStretch();
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(NewLabel("Label6", tr("Extension List:"), group), 0, 0);
    groupLayout->addWidget(ExtList, 0, 1);
    groupLayout->addWidget(NewLabel("Label7", tr("Round Size"), group), 1, 0);
    groupLayout->addLayout(roundRow, 1, 1);
    groupLayout->addWidget(SubCheck, 2, 1);

    CBWatcher = new QGroupBox(tr("Clipboard Observation"), page);
    CBWatcher->setObjectName(QStringLiteral("CBWatcher"));
    // The group belongs to the box; it is exclusive by default, so at most one mode is checked.
    CBWatcherItems = new QButtonGroup(CBWatcher);
    auto *watcherRows = new QVBoxLayout(CBWatcher);
    auto *columns = new QHBoxLayout;
    watcherRows->addLayout(columns);
    const QString items[] = {tr("None"), tr("Copy Find Text"), tr("Copy and Run Find")};
    // Each button's id equals its index, 0 to 2. Fill selects a button by the setting's value and
    // Store saves checkedId, so the item order is the order of the stored modes.
    for (int index = 0; index < 3; ++index) {
        auto *item = new QRadioButton(items[index], CBWatcher);
        CBWatcherItems->addButton(item, index);
        columns->addWidget(item);
    }
    // A Wayland window sees copies made in other programs only under X11 (XWayland), which
    // it starts under when observation is on and XWayland is there.
    if (ClipboardObservationNeedsX11(QGuiApplication::platformName().toStdString())) {
        // Added only when the platform check asks for it, so on other platforms the box holds just
        // the three buttons.
        auto *note =
            NewLabel("CBWatcherNote",
                     tr("Watching the clipboard needs an X11 session or XWayland."), CBWatcher);
        note->setWordWrap(true);
        watcherRows->addWidget(note);
    }

    ArchCheck = NewCheckBox("ArchCheck", tr("Show archives in the folder tree"), page);
    TrashCheck = NewCheckBox("TrashCheck", tr("Delete moves files to the trash"), page);

    auto *layout = new QVBoxLayout(page);
    layout->addWidget(group);
    layout->addWidget(CBWatcher);
    layout->addWidget(ArchCheck);
    layout->addWidget(TrashCheck);
    layout->addStretch();
    return page;
}

QWidget *TSetupForm::NewMediaToolsPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("TabSheet2"));
    MWPlayer = NewProgramField("MWPlayer");
    // Widgets made without a parent become the page's children when the page's layout adds them.
    MediaType = new QLineEdit;
    MediaType->setObjectName(QStringLiteral("MediaType"));
    MWEditor = NewProgramField("MWEditor");
    MWRecover = NewProgramField("MWRecover");
    MWEncoder = NewProgramField("MWEncoder");
    LengthStep = new TValueSpin;
    LengthStep->setObjectName(QStringLiteral("LengthStep"));
    // Tenths of a second: near durations of one recording often differ by less than one.
    LengthStep->SetPoint(1);
    LengthStep->SetMin(0);
    // The box holds tenths, as TenthsOf and the division by ten in Store show: 30000 is 3000.0
    // seconds.
    LengthStep->SetMax(30000);
    LengthStep->SetIncrement(5);

    LookSimilarity = new QComboBox;
    LookSimilarity->setObjectName(QStringLiteral("LookSimilarity"));
    // Each item says how many of the 64 bits of a picture's fingerprint may differ.
    const QString similarities[] = {tr("strict"), tr("normal"), tr("loose")};
    // Indexing the captions by int(similarity), and Store saving currentIndex as the setting, both
    // need this item order to follow the enumeration's values. Step 0 is passed because only
    // MaxDistance is read here.
    for (const TSimilarity similarity :
         {TSimilarity::Strict, TSimilarity::Normal, TSimilarity::Loose})
        LookSimilarity->addItem(tr("%1 (%2 of 64 bits may differ)")
                                    .arg(similarities[int(similarity)])
                                    .arg(LookRuleOf(similarity, 0).MaxDistance));

    auto *stepRow = new QHBoxLayout;
    stepRow->addWidget(LengthStep);
    stepRow->addWidget(NewLabel("LengthStepUnit", tr("seconds"), page));
    stepRow->addStretch();
    auto *layout = new QGridLayout(page);
    layout->addWidget(NewLabel("Label4", tr("Player: "), page), 0, 0);
    layout->addWidget(MWPlayer, 0, 1);
    layout->addWidget(NewLabel("Label12", tr("Use File Type:"), page), 1, 0);
    layout->addWidget(MediaType, 1, 1);
    layout->addWidget(NewLabel("Label1", tr("Movie Make: "), page), 2, 0);
    layout->addWidget(MWEditor, 2, 1);
    layout->addWidget(NewLabel("Label3", tr("File Editor: "), page), 3, 0);
    layout->addWidget(MWRecover, 3, 1);
    layout->addWidget(NewLabel("Label11", tr("Encoder: "), page), 4, 0);
    layout->addWidget(MWEncoder, 4, 1);
    layout->addWidget(NewLabel("LengthStepLabel", tr("Length step: "), page), 5, 0);
    layout->addLayout(stepRow, 5, 1);
    layout->addWidget(NewLabel("LookSimilarityLabel", tr("by Look: "), page), 6, 0);
    layout->addWidget(LookSimilarity, 6, 1);
    // A tool that cannot start is named here, before a greyed or failing command leaves the
    // user guessing.
    ProgramsMissing = NewLabel("ProgramsMissing", QString(), page);
    ProgramsMissing->setWordWrap(true);
    // The note spans both columns of row 7.
    layout->addWidget(ProgramsMissing, 7, 0, 1, 2);
    // The stretch below pushes every row to the top of the page.
    layout->setRowStretch(8, 1);
    // Only the four media tool fields are checked; the special tools are never reported.
    for (TEditButton *field : {MWPlayer, MWEditor, MWRecover, MWEncoder})
        connect(field, &TEditButton::OnChange, this, &TSetupForm::ShowMissingPrograms);
    return page;
}

void TSetupForm::ShowMissingPrograms()
{
    QStringList missing;
    for (const TEditButton *field : {MWPlayer, MWEditor, MWRecover, MWEncoder}) {
        // Trimmed text, so a field holding only spaces counts as empty and is not reported.
        const QString program = field->Text().trimmed();
        if (!program.isEmpty() && !ProgramInstalled(ToBytes(program)))
            missing << program;
    }
    // With the player set to "vlc", which cannot start, and the other fields empty, the label
    // reads "Not installed: vlc". With nothing missing the label is cleared.
    ProgramsMissing->setText(missing.isEmpty() ? QString()
                                               : tr("Not installed: %1").arg(missing.join(", ")));
}

QWidget *TSetupForm::NewSpecialPage()
{
    // Kept as a member so that Fill can find the page's tab index to show or hide it.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    auto *group = new QGroupBox(tr("Special Tools"), TabSheet3);
    group->setObjectName(QStringLiteral("GroupBox1"));
    DRMDBG = NewProgramField("DRMDBG");
    DRM2WMV = NewProgramField("DRM2WMV");
    WaitValue = new TValueSpin;
    WaitValue->setObjectName(QStringLiteral("WaitValue"));
    WaitValue->SetMin(0);
    // From 0 to 10000, in the milliseconds the label beside it names.
    WaitValue->SetMax(10000);
    WaitValue->SetIncrement(1);
    SendKey = NewCheckBox("SendKey", tr("Skip Popup"), group);
    AutoDel = NewCheckBox("AutoDel", tr("Auto Delete"), group);

    auto *waitRow = new QHBoxLayout;
    waitRow->addWidget(WaitValue);
    waitRow->addWidget(NewLabel("Label10", tr("ms"), group));
    waitRow->addStretch();
    auto *groupLayout = new QGridLayout(group);
    groupLayout->addWidget(NewLabel("Label2", tr("Tool 1: "), group), 0, 0);
    groupLayout->addWidget(DRMDBG, 0, 1);
    groupLayout->addWidget(NewLabel("Label5", tr("Tool 2: "), group), 1, 0);
    groupLayout->addWidget(DRM2WMV, 1, 1);
    groupLayout->addWidget(NewLabel("Label9", tr("Wait: "), group), 2, 0);
    groupLayout->addLayout(waitRow, 2, 1);
    groupLayout->addWidget(SendKey, 3, 1);
    groupLayout->addWidget(AutoDel, 4, 1);

    auto *layout = new QVBoxLayout(TabSheet3);
    layout->addWidget(group);
    layout->addStretch();
    return TabSheet3;
}

TEditButton *TSetupForm::NewProgramField(const char *name)
{
    auto *field = new TEditButton;
    field->setObjectName(QString::fromLatin1(name));
    field->SetAutoCopy(true);
    field->SetFlatButton(true);
    field->SetGlyph(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16, 16));
    field->setMinimumWidth(kProgramFieldWidth);
    // One slot serves every program field: the captured pointer tells DRMDBGBtnClick which field
    // was clicked.
    connect(field, &TEditButton::OnBtnClick, this, [this, field] { DRMDBGBtnClick(field); });
    return field;
}

bool TSetupForm::Execute(QWidget *parent, TInitParam &param)
{
    TSetupForm form(parent);
    // Filled before centring, so the size used for centring includes the loaded texts and the
    // missing-programs note.
    form.Fill(param);
    form.CentreOnScreen();
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Store(param);
    return true;
}

void TSetupForm::CentreOnScreen()
{
    // The size is brought up to date first, because a dialog not yet shown may not have its final
    // size.
    adjustSize();
    const QWidget *owner = parentWidget();
    // Uses the parent's screen and falls back to the primary screen; with no screen the dialog
    // keeps its position.
    const QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // For an area of 1920 by 1080 at the origin, the centre is (959, 539); a 600 by 400 dialog is
    // placed at (659, 339).
    move(area.center() - QPoint(width() / 2, height() / 2));
}

void TSetupForm::DRMDBGBtnClick(TEditButton *field)
{
    const auto chosen = Prompt::ChooseOpenFile(this, QString(), field->Text(), tr("Programs (*)"));
    // A cancelled file dialog returns nothing and leaves the field as it was.
    if (!chosen)
        return;
    // The special tools keep only the file name: choosing /usr/bin/player stores "player".
    const bool nameOnly = field == DRMDBG || field == DRM2WMV;
    field->SetText(nameOnly ? QFileInfo(*chosen).fileName() : *chosen);
}

void TSetupForm::Fill(const TInitParam &param)
{
    // Cleared first, so filling twice does not list the history twice.
    ExtList->clear();
    for (const std::string &item : param.ExtHistory)
        ExtList->addItem(ToDisplay(item));
    // Set after the items: adding the first item to an empty editable box makes it current and
    // puts its text in the edit field.
    ExtList->setEditText(ToDisplay(param.ExtList));
    DivSize->SetValue(ToBox(param.RoundSize));
    SubCheck->setChecked(param.SubFolder);
    MWPlayer->SetText(ToDisplay(param.PlayerPgm));
    MWEditor->SetText(ToDisplay(param.EditorPgm));
    MWRecover->SetText(ToDisplay(param.RecoverPgm));
    MWEncoder->SetText(ToDisplay(param.EncoderPgm));
    DRMDBG->SetText(ToDisplay(param.SpecialTool1));
    DRM2WMV->SetText(ToDisplay(param.SpecialTool2));
    WaitValue->SetValue(ToBox(param.WaitPlayer));
    MediaType->setText(ToDisplay(param.MediaType));
    LengthStep->SetValue(TenthsOf(param.LengthStep));
    // A hand-edited value outside the three items shows as normal, as it is read.
    LookSimilarity->setCurrentIndex(param.LookSimilarity >= 0 && param.LookSimilarity <= 2
                                        ? param.LookSimilarity
                                        : TInitParam::kLookSimilarityDefault);
    SendKey->setChecked(param.PopupSkip);
    AutoDel->setChecked(param.AutoDelete);
    // A hand-edited mode outside the three items shows as the nearest one.
    CBWatcherItems->button(std::clamp(param.ClipboardMode, 0, 2))->setChecked(true);
    ArchCheck->setChecked(param.ArchivesEnabled);
    TrashCheck->setChecked(param.DeleteToTrash);
    // Only the tab is hidden; its fields are still filled here and written back by Store.
    PageControl1->setTabVisible(PageControl1->indexOf(TabSheet3), param.SpecialEnabled);
    // Called directly, so the note matches the loaded programs whether or not SetText emits
    // OnChange.
    ShowMissingPrograms();
}

void TSetupForm::Store(TInitParam &param) const
{
    // Every confirmed filter goes to the history, even an unchanged one; the box's NoInsert policy
    // leaves growth to this point.
    const std::string extList = EditedText(ExtList->currentText(), param.ExtList);
    AddToExtHistory(param.ExtHistory, extList);
    param.ExtList = extList;
    param.RoundSize = ToSetting(DivSize->Value());
    param.SubFolder = SubCheck->isChecked();
    // The special tools are stored even while their page is hidden, and keep the values Fill
    // loaded.
    param.PlayerPgm = EditedText(MWPlayer->Text(), param.PlayerPgm);
    param.EditorPgm = EditedText(MWEditor->Text(), param.EditorPgm);
    param.RecoverPgm = EditedText(MWRecover->Text(), param.RecoverPgm);
    param.EncoderPgm = EditedText(MWEncoder->Text(), param.EncoderPgm);
    param.SpecialTool1 = EditedText(DRMDBG->Text(), param.SpecialTool1);
    param.SpecialTool2 = EditedText(DRM2WMV->Text(), param.SpecialTool2);
    param.WaitPlayer = ToSetting(WaitValue->Value());
    // Lower-casing applies even to an untouched value, so a stored ".MP4" is saved as ".mp4".
    param.MediaType = AsciiLower(EditedText(MediaType->text(), param.MediaType));
    // A step set finer by hand stays unless the box was changed.
    if (LengthStep->Value() != TenthsOf(param.LengthStep))
        param.LengthStep = LengthStep->Value() / 10.0;
    // Always 0 to 2: the box has three items, and Fill always selects one of them.
    param.LookSimilarity = LookSimilarity->currentIndex();
    param.PopupSkip = SendKey->isChecked();
    param.AutoDelete = AutoDel->isChecked();
    // Always 0 to 2, since Fill checks one button and the exclusive group keeps exactly one
    // checked.
    param.ClipboardMode = CBWatcherItems->checkedId();
    param.ArchivesEnabled = ArchCheck->isChecked();
    param.DeleteToTrash = TrashCheck->isChecked();
}
