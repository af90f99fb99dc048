/*
 * Asks a three-way question and hands the answer back through a pointer. ask() points answer_ at
 * its own local variable and blocks in exec(); the clicked button's handler writes its index there
 * and closes the box. Closing by other means writes nothing, so the initial Cancel stands.
 */
#include "core/QuestionBox.h"

#include "core/WindowAccess.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace {
QPointer<QuestionBox> g_box;
}

QuestionBox* QuestionBox::get() {
    return WindowAccess::getOrCreate(g_box, [] { return new QuestionBox; });
}

QuestionBox::QuestionBox() : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle("KuvoCube SE");
    setFixedSize(327, 96);

    QFont font12 = font();
    font12.setPixelSize(12);  // the layout is in pixels, its type sizes in 72-dpi points

    Label = new QLabel("-", this);
    Label->setGeometry(7, 6, 316, 48);
    Label->setAlignment(Qt::AlignCenter);
    Label->setFont(font12);
    Label->setStyleSheet("color: black;");
    Label->setWordWrap(false);

    struct Place { int index; int left; const char* text; };
    // Listed from left to right, which is not index order: NO stands leftmost at 43 but has index
    // 2, the value of Answer::No.
    const Place places[] = {{2, 43, "&NO"}, {0, 126, "&Cancel"}, {1, 213, "&OK"}};
    for (const Place& s : places) {
        auto* b = new QPushButton(s.text, this);
        b->setGeometry(s.left, 59, 75, 23);
        b->setFont(font12);
        b->setAutoDefault(false);  // only OK takes the Return key
        const int index = s.index;
        connect(b, &QPushButton::clicked, this, [this, index] { cmdOK_Action(index); });
        cmdOK[index] = b;
    }
    cmdOK[1]->setDefault(true);
}

QuestionBox::Answer QuestionBox::ask(const QString& question) {
    Answer answer = Answer::Cancel;
    QPointer<QuestionBox> box = get();
    if (!box) return answer;  // the program quits
    box->Label->setText(question);
    box->answer_ = &answer;
    box->exec();
    // exec() deletes a WA_DeleteOnClose dialog before returning, which makes box null; a box still
    // alive must not keep a pointer to this local.
    if (box) box->answer_ = nullptr;
    return answer;
}

void QuestionBox::cmdOK_Action(int index) {
    if (answer_) *answer_ = static_cast<Answer>(index);
    close();
}
