// How a window's controls are found and told apart. Every control carries its
// name as its object name and its member number as the Qt property "Index":
// the member number of a control array as the layout gives it (not
// contiguous, not always from 0), or kSingle for a control of no array.
// Other code reaches a window's controls through the two lookups below, which
// answer nullptr for a name or member the window does not hold.
#pragma once
#include <QObject>
#include <QString>

#include <cstdint>
#include <limits>
#include <map>

class QTimer;

namespace WindowControls {

// The Index of a control that belongs to no array.
inline constexpr int kSingle = std::numeric_limits<int32_t>::min();

// The member number a control carries (kSingle when it carries none).
int indexOf(const QObject* control);
// Names the control and gives it its member number.
void name(QObject* control, const QString& name, int index = kSingle);

// Modes of a window timer: off, one shot, repeating. Setting a counting timer
// to single or repeating starts its period anew.
enum class TimerMode { Off, Single, Multiple };
void setMode(QTimer* timer, TimerMode mode);

}  // namespace WindowControls

// The single control of that name in window (its children at any depth), or
// nullptr.
QObject* findControl(const QObject* window, const QString& name);
// The member with that member number of the array of that name, or nullptr.
QObject* findControlMember(const QObject* window, const QString& name, int index);

// The same, as the control's class (nullptr also when it is of another class).
template <class T> T* findControl(const QObject* window, const QString& name) {
    return qobject_cast<T*>(findControl(window, name));
}
template <class T> T* findControlMember(const QObject* window, const QString& name, int index) {
    return qobject_cast<T*>(findControlMember(window, name, index));
}

// The members of one control array of a window, by member number. A member the
// array does not hold reads as nullptr (ParC[15]).
template <class T> class ControlArray {
public:
    T* operator[](int index) const {
        const auto it = members_.find(index);
        return it == members_.end() ? nullptr : it->second;
    }
    void add(int index, T* member) { members_[index] = member; }
    const std::map<int, T*>& members() const { return members_; }

private:
    std::map<int, T*> members_;
};
