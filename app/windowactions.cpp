/*
 * Builds the actions as children of one QObject, which deletes them with itself, and ties the
 * check entry to the basis in both directions. A click goes through chooseBasis to CurrentBasis,
 * and basisChanged comes back through showBasis to set the mark. The basis is held by reference
 * and must outlive this object.
 */
#include "windowactions.h"

#include "currentbasis.h"

#include <QAction>

using namespace Qt::StringLiterals;

namespace {

QAction *makeAction(const QString &name, const QString &text, QObject *parent)
{
    auto *action = new QAction(text, parent);
    action->setObjectName(name);
    return action;
}

QAction *makeSeparator(QObject *parent)
{
    auto *separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
}

} // namespace

WindowActions::WindowActions(CurrentBasis &basis, std::function<void()> openMeet,
                             std::function<void()> openSetup, std::function<void()> exitProgram,
                             QObject *parent)
    : QObject(parent), m_basis(basis), m_meet(makeAction(u"meetAction"_s, u"&Meet..."_s, this)),
      m_setup(makeAction(u"setupAction"_s, u"&Setup..."_s, this)),
      m_bielMeanTime(makeAction(u"bielMeanTimeAction"_s, u"Count from &Biel Mean Time"_s, this)),
      m_exit(makeAction(u"exitAction"_s, u"E&xit"_s, this)), m_checksStart(makeSeparator(this)),
      m_checksEnd(makeSeparator(this))
{
    connect(m_meet, &QAction::triggered, this, std::move(openMeet));
    connect(m_setup, &QAction::triggered, this, std::move(openSetup));
    connect(m_exit, &QAction::triggered, this, std::move(exitProgram));
    m_bielMeanTime->setCheckable(true);
    // Sets the first mark by hand, since the signal connected below tells only of later changes.
    showBasis();
    // Bound to triggered, not toggled: setChecked in showBasis never emits triggered, so a basis
    // chosen elsewhere is not confirmed again.
    connect(m_bielMeanTime, &QAction::triggered, this, &WindowActions::chooseBasis);
    connect(&m_basis, &CurrentBasis::basisChanged, this, &WindowActions::showBasis);
}

QList<QAction *> WindowActions::inMenuOrder() const
{
    return {m_meet, m_setup, m_checksStart, m_bielMeanTime, m_checksEnd, m_exit};
}

// Qt flips a checkable action before emitting triggered, so a click on the unchecked entry passes
// true and confirms BielMeanTime.
void WindowActions::chooseBasis(bool bielMeanTime)
{
    m_basis.confirm(bielMeanTime ? CountBasis::Basis::BielMeanTime : CountBasis::Basis::Utc);
}

void WindowActions::showBasis()
{
    m_bielMeanTime->setChecked(m_basis.basis() == CountBasis::Basis::BielMeanTime);
}
