/*
 * Builds and runs the property dialog of one folder-list entry. Execute builds the form on the
 * stack, places it and fills it from the record with Fill, then runs it modally. Only an accepted
 * dialog reaches Store, which writes the widgets back, and then the history update. Fill and Store
 * mirror each other: Fill turns stored bytes into shown text and negative sizes into zero, and
 * Store turns them back. Every widget is a child of the dialog, so it is deleted with the form
 * when Execute returns.
 */
#include "FolderProp.h"

#include "controls/BevLabel.h"
#include "controls/SpinBtns.h"
#include "platform/Text.h"
#include "settings/IniParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>

namespace {

// The name is read as Latin-1 because every caller passes a plain ASCII literal.
QLabel *NewLabel(const char *name, const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

// Members are initialised in their header order, which this list follows; no initialiser reads
// another member.
TPropForm::TPropForm(QWidget *parent)
    : QDialog(parent), FolderName(new TBevelLabel(this)), ExtList(new QComboBox(this)),
      DivSize(new TValueEdit(this)), SubCheck(new QCheckBox(tr("Recursive Folder"), this)),
      AllMediaTypes(new QPushButton(tr("All media types"), this)),
      Button1(new QPushButton(tr("OK"), this)), Button2(new QPushButton(tr("Cancel"), this))
{
    setObjectName(QStringLiteral("PropForm"));
    setWindowTitle(tr("Property"));

    FolderName->setObjectName(QStringLiteral("FolderName"));
    FolderName->SetTextOffset(4);
    FolderName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // A placeholder only: Fill puts the entry's path here before the dialog is shown.
    FolderName->setText(QStringLiteral("FolderName"));
    // A long path must not widen the dialog.
    FolderName->setFixedSize(271, 21);

    ExtList->setObjectName(QStringLiteral("ExtList"));
    ExtList->setEditable(true);
    ExtList->setInsertPolicy(QComboBox::NoInsert); // the drop-down list stays empty
    // Fill replaces this default with the record's filter whenever the dialog runs through
    // Execute.
    ExtList->setEditText(QStringLiteral(".wmv"));
    ExtList->setFixedWidth(145);

    DivSize->setObjectName(QStringLiteral("DivSize"));
    DivSize->SetMaxColumn(0);
    DivSize->SetScale(0);
    DivSize->SetBase(1);
    // Also a default that Fill overwrites.
    DivSize->SetValue(1024);
    DivSize->setFixedWidth(62);

    SubCheck->setObjectName(QStringLiteral("SubCheck"));

    AllMediaTypes->setObjectName(QStringLiteral("AllMediaTypes"));
    AllMediaTypes->setToolTip(QString::fromLatin1(AllMediaExtensions));
    AllMediaTypes->setAutoDefault(false); // Enter still confirms the dialog
    // Replaces the whole typed filter rather than adding to it; the tooltip shows the same text
    // before the click.
    connect(AllMediaTypes, &QPushButton::clicked, this,
            [this] { ExtList->setEditText(QString::fromLatin1(AllMediaExtensions)); });

    Button1->setObjectName(QStringLiteral("Button1"));
    // As the default button, OK takes Enter from any field whose own auto-default is off.
    Button1->setDefault(true);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto *groupBox = new QGroupBox(this);
    groupBox->setObjectName(QStringLiteral("GroupBox1"));
    auto *roundLabel = NewLabel("Label1", tr("Round Size"), groupBox);
    roundLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *roundRow = new QHBoxLayout;
    roundRow->addWidget(DivSize);
    roundRow->addWidget(NewLabel("Label4", tr("bytes"), groupBox));
    roundRow->addStretch();
    auto *groupLayout = new QGridLayout(groupBox);
    groupLayout->addWidget(NewLabel("Label2", tr("Extension Filter"), groupBox), 0, 0);
    groupLayout->addWidget(ExtList, 0, 1);
    groupLayout->addWidget(AllMediaTypes, 0, 2);
    groupLayout->addWidget(roundLabel, 1, 0);
    groupLayout->addLayout(roundRow, 1, 1);
    groupLayout->addWidget(SubCheck, 2, 1);

    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(NewLabel("Label3", tr("Folder Path: "), this));
    pathRow->addWidget(FolderName);
    pathRow->addStretch();

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(Button2);

    auto *lower = new QHBoxLayout;
    lower->addWidget(groupBox);
    lower->addLayout(buttons);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pathRow);
    layout->addLayout(lower);
    // The dialog takes the layout's size hint and cannot be resized by the user.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Tab starts at the buttons and then runs through the fields.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, ExtList);
    setTabOrder(ExtList, DivSize);
    setTabOrder(DivSize, SubCheck);
    setTabOrder(SubCheck, AllMediaTypes);
    // Enter confirms at once, Esc cancels.
    Button1->setFocus();
}

bool TPropForm::Execute(QWidget *parent, QPoint topLeft, TFolderRec &rec,
                        std::vector<std::string> &extHistory)
{
    TPropForm form(parent);
    // Moved before exec, so the dialog first appears at topLeft.
    form.move(topLeft);
    form.Fill(rec);
    // Cancel, Esc and the close box all end as Rejected; Store is never reached, so rec keeps
    // every field.
    if (form.exec() != QDialog::Accepted)
        return false;
    form.Store(rec);
    // Reads rec after Store, so the history gets the exact bytes kept, even when the filter was
    // not touched.
    AddToExtHistory(extHistory, rec.ExtFilter);
    return true;
}

void TPropForm::Fill(const TFolderRec &rec)
{
    FolderName->setText(ToDisplay(rec.Path));
    SubCheck->setChecked(rec.Recursive);
    ExtList->setEditText(ToDisplay(rec.ExtFilter));
    // A negative stored size shows as zero, for example -5 as 0, because the box holds unsigned
    // values.
    DivSize->SetValue(std::uint32_t(std::max(rec.RoundSize, 0)));
}

void TPropForm::Store(TFolderRec &rec) const
{
    // The path is never written back; the dialog only shows it.
    rec.Recursive = SubCheck->isChecked();
    // An untouched filter keeps its exact bytes, even ones that are not valid UTF-8.
    const QString typed = ExtList->currentText();
    // The stored bytes are compared by their shown form: an equal text means the field was left as
    // Fill set it.
    if (typed != ToDisplay(rec.ExtFilter))
        rec.ExtFilter = ToBytes(typed);
    // The record holds 32-bit signed sizes; a larger typed number is held at its top.
    rec.RoundSize = std::int32_t(
        std::min<std::uint32_t>(DivSize->Value(), std::numeric_limits<std::int32_t>::max()));
}
