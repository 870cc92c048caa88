/*
 * Builds Qt menus from the parsed menu model and lets tests inspect and drive them.
 * rg_ShengChengCaiDan parses the definition into model_. Install turns model_ into a QMenuBar on
 * the top-level widget plus one window-wide QShortcut per accelerator, each tagged with its
 * command id in a dynamic property so that FindCommand and PressMenuAccelerator can find them
 * later. Chosen items, accelerators and pop-up choices all end in the owner form's
 * RaiseMenuCommand. PopUp shows one top entry's list modally, or takes a queued test answer
 * instead, and records each pop-up that passes its range check with RecordModal.
 */
#include "platform/ui/menus.h"

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include "platform/ui/modal_answers.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_thread.h"

namespace plat::ui {

namespace {

// Object name of every accelerator shortcut; ShownAcceleratorCount and PressMenuAccelerator find
// them by it among the top-level widget's direct children.
const char kAcceleratorName[] = "menu.accelerator";
// Dynamic property that holds the command id on item actions and shortcuts; separators and submenu
// actions never get it, so reading it from them fails.
const char kCommandProperty[] = "menuCommand";

// The Qt key of a Windows virtual-key code of the menu key list (0 when none).
int QtKeyOf(int32_t vk) {
  // Codes of digits and upper-case letters equal their Qt keys, e.g. 'F' (70) maps to itself.
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  // The 16 codes 112..127 map in order to Qt::Key_F1..Key_F16, e.g. 116 gives F5.
  if (vk >= 112 && vk <= 127) return Qt::Key_F1 + (vk - 112);
  switch (vk) {
    case 3:
      return Qt::Key_Cancel;
    case 8:
      return Qt::Key_Backspace;
    case 9:
      return Qt::Key_Tab;
    case 12:
      return Qt::Key_Clear;
    case 13:
      return Qt::Key_Return;
    case 16:
      return Qt::Key_Shift;
    case 17:
      return Qt::Key_Control;
    case 18:
      return Qt::Key_Alt;
    case 19:
      return Qt::Key_Pause;
    case 20:
      return Qt::Key_CapsLock;
    case 27:
      return Qt::Key_Escape;
    case 32:
      return Qt::Key_Space;
    case 33:
      return Qt::Key_PageUp;
    case 34:
      return Qt::Key_PageDown;
    case 35:
      return Qt::Key_End;
    case 36:
      return Qt::Key_Home;
    case 37:
      return Qt::Key_Left;
    case 38:
      return Qt::Key_Up;
    case 39:
      return Qt::Key_Right;
    case 40:
      return Qt::Key_Down;
    case 45:
      return Qt::Key_Insert;
    case 46:
      return Qt::Key_Delete;
    case 106:
      return Qt::Key_Asterisk;
    case 107:
      return Qt::Key_Plus;
    case 144:
      return Qt::Key_NumLock;
    case 145:
      return Qt::Key_ScrollLock;
    case 186:
      return Qt::Key_Semicolon;
    case 187:
      return Qt::Key_Equal;
    case 188:
      return Qt::Key_Comma;
    case 189:
      return Qt::Key_Minus;
    case 190:
      return Qt::Key_Period;
    case 191:
      return Qt::Key_Slash;
    case 192:
      return Qt::Key_QuoteLeft;
    case 219:
      return Qt::Key_BracketLeft;
    case 220:
      return Qt::Key_Backslash;
    case 221:
      return Qt::Key_BracketRight;
    case 222:
      return Qt::Key_Apostrophe;
    // Any other code gives 0, which SequenceOf turns into an empty sequence and Install then
    // skips.
    default:
      return 0;
  }
}

QKeySequence SequenceOf(int32_t vk, bool ctrl, bool shift) {
  const int key = QtKeyOf(vk);
  if (key == 0) return QKeySequence();
  Qt::KeyboardModifiers mods;
  if (ctrl) mods |= Qt::ControlModifier;
  if (shift) mods |= Qt::ShiftModifier;
  // Codes 106 and 107 also carry the keypad modifier, so the sequence names the keypad keys.
  if (vk == 106 || vk == 107) mods |= Qt::KeypadModifier;  // the keypad's * and +
  return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key)));
}

// Fills list with the items of a popup entry. on_command receives the chosen
// command id (items of a menu bar send it when triggered).
template <class OnCommand>
void FillList(QMenu* list, const MenuItem& entry, const OnCommand& on_command) {
  for (const MenuItem& item : entry.children) {
    switch (item.kind) {
      case MenuItem::Kind::kSeparator:
        list->addSeparator();
        break;
      case MenuItem::Kind::kPopup: {
        // A submenu recurses with the same callback, so nested items send their ids by the same
        // path as top-level ones.
        QMenu* sub = list->addMenu(detail::ToQ(item.caption));
        sub->menuAction()->setEnabled(!item.disabled);
        FillList(sub, item, on_command);
        break;
      }
      case MenuItem::Kind::kItem: {
        QAction* a = list->addAction(detail::ToQ(item.caption));
        a->setProperty(kCommandProperty, item.command_id);
        a->setEnabled(!item.disabled);
        if (item.checked) {
          a->setCheckable(true);
          a->setChecked(true);
        }
        const int32_t id = item.command_id;
        const bool checked = item.checked;
        // The lambda copies id, checked and on_command, so it does not refer to the model item
        // after FillList returns; the action is the connection's context, so the connection ends
        // when the action is deleted.
        QObject::connect(a, &QAction::triggered, a, [a, id, checked, on_command] {
          // Qt toggles a checkable action before it emits triggered; setting it back to the
          // model's value keeps the mark as it was built.
          if (a->isCheckable()) a->setChecked(checked);  // check marks change only from code
          on_command(id);
        });
        break;
      }
    }
  }
}

QMenuBar* BarOf(Form& form) {
  QWidget* top = detail::Access::TopLevel(form);
  // Null when the form has no top-level widget or that widget has no layout, which is where
  // Install puts the bar.
  if (top == nullptr || top->layout() == nullptr) return nullptr;
  return qobject_cast<QMenuBar*>(top->layout()->menuBar());
}

QAction* FindCommand(const QList<QAction*>& actions, int32_t command_id) {
  for (QAction* a : actions) {
    // Actions that open a submenu are searched through but never matched themselves, so the id of
    // a top entry or popup never matches.
    if (a->menu() != nullptr) {
      if (QAction* found = FindCommand(a->menu()->actions(), command_id)) return found;
      continue;
    }
    bool ok = false;
    // ok is false for actions without the property (separators), so a command id of 0 cannot match
    // them.
    if (a->property(kCommandProperty).toInt(&ok) == command_id && ok) return a;
  }
  return nullptr;
}

// Mirrors the action tree: a submenu action's list becomes children, and only plain items read a
// command id, leaving 0 everywhere else.
std::vector<ShownMenuEntry> Describe(const QList<QAction*>& actions) {
  std::vector<ShownMenuEntry> out;
  for (QAction* a : actions) {
    ShownMenuEntry e;
    e.caption = detail::FromQ(a->text());
    e.separator = a->isSeparator();
    e.checked = a->isChecked();
    e.enabled = a->isEnabled();
    if (a->menu() != nullptr) {
      e.children = Describe(a->menu()->actions());
    } else if (!e.separator) {
      e.command_id = a->property(kCommandProperty).toInt();
    }
    out.push_back(std::move(e));
  }
  return out;
}

// Whether the list of entry holds an enabled item with the command id.
bool ListHolds(const MenuItem& entry, int32_t command_id) {
  for (const MenuItem& item : entry.children) {
    // A disabled popup is skipped together with its whole subtree, so nothing below it counts.
    if (item.disabled) continue;
    if (item.kind == MenuItem::Kind::kItem && item.command_id == command_id) return true;
    if (item.kind == MenuItem::Kind::kPopup && ListHolds(item, command_id)) return true;
  }
  return false;
}

}  // namespace

bool MenuObject::rg_ShengChengCaiDan() {
  // Replaces any earlier model; a failed parse clears it, so Install and PopUp then do nothing.
  model_ = ParseMenuDefinition(MenuDefinition());
  return model_.has_value();
}

void MenuObject::Install(Form& form, QWidget* top_level) {
  if (!model_ || top_level == nullptr || top_level->layout() == nullptr) return;
  Form* owner = &form;
  // Every item of the bar sends through this lambda, which captures only the form pointer.
  auto send = [owner](int32_t id) { owner->RaiseMenuCommand(id); };
  auto* bar = new QMenuBar(top_level);
  bar->setObjectName("menubar");
  for (const MenuItem& entry : model_->bar) {
    QMenu* list = bar->addMenu(detail::ToQ(entry.caption));
    list->menuAction()->setEnabled(!entry.disabled);
    FillList(list, entry, send);
  }
  // The bar goes into the layout's menu-bar slot, which is where BarOf looks for it.
  top_level->layout()->setMenuBar(bar);
  for (const MenuAccelerator& acc : model_->accelerators) {
    QKeySequence seq = SequenceOf(acc.key, acc.ctrl, acc.shift);
    // Keys outside QtKeyOf's list get no shortcut, so ShownAcceleratorCount can be smaller than
    // the model's accelerator count.
    if (seq.isEmpty()) continue;
    auto* sc = new QShortcut(seq, top_level);
    sc->setObjectName(kAcceleratorName);
    // WindowShortcut: the accelerator fires while any widget of this window has the focus.
    sc->setContext(Qt::WindowShortcut);
    sc->setProperty(kCommandProperty, acc.command_id);
    // Like a click, an accelerator of a greyed item sends nothing.
    if (QAction* item = FindCommand(bar->actions(), acc.command_id); item != nullptr && !item->isEnabled()) {
      // The enabled state is fixed here, from the item's state at install time.
      sc->setEnabled(false);
    }
    const int32_t id = acc.command_id;
    QObject::connect(sc, &QShortcut::activated, sc, [owner, id] { owner->RaiseMenuCommand(id); });
  }
}

int32_t MenuObject::PopUp(int top_index, int screen_x, int screen_y, Form& owner) {
  // result is captured by reference, which holds because the caller waits until the UI thread has
  // run the lambda.
  if (!IsUiThread()) {
    // Shown by the UI thread (the command reaches the owner there); the caller waits.
    int32_t result = -1;
    InvokeOnUi([&] { result = PopUp(top_index, screen_x, screen_y, owner); });
    return result;
  }
  // Returns -1 for no model or an index outside the bar, before anything is recorded.
  if (!model_ || top_index < 0 || static_cast<size_t>(top_index) >= model_->bar.size()) return -1;
  const MenuItem& entry = model_->bar[static_cast<size_t>(top_index)];
  std::optional<ModalAnswer> answer = TakeModalAnswer(ModalKind::kPopupMenu);
  // Recorded whether the list is shown or answered from the queue, with the top entry's caption
  // and an empty text.
  RecordModal(ModalKind::kPopupMenu, entry.caption, std::string());
  int32_t chosen = 0;
  if (answer) {
    // A queued id counts only if an enabled item under this entry has it; otherwise the choice
    // stays 0, e.g. the id of a greyed item gives 0 and sends nothing.
    if (ListHolds(entry, answer->result)) chosen = answer->result;
  } else {
    // The QPointer turns null if the menu is deleted while exec runs, and deleting null then does
    // nothing.
    QPointer<QMenu> list = new QMenu(detail::Access::TopLevel(owner));
    list->setObjectName("popupmenu");
    // Here the callback only stores the id; the command is raised once, below, after the list has
    // closed.
    FillList(list, entry, [&chosen](int32_t id) { chosen = id; });
    list->exec(QPoint(screen_x, screen_y));
    delete list.data();
  }
  // 0 means nothing was chosen, and no command is sent.
  if (chosen != 0) owner.RaiseMenuCommand(chosen);
  return chosen;
}

int32_t MenuObject::PopUpAtCursor(int top_index, Form& owner) {
  const QPoint at = QCursor::pos() + QPoint(3, 3);
  return PopUp(top_index, at.x(), at.y(), owner);
}

// Queued with an empty text; PopUp reads only result.
void ChooseNextPopupCommand(int32_t command_id) { QueueModalAnswer(ModalKind::kPopupMenu, {command_id, {}}); }

bool TriggerMenuCommand(Form& form, int32_t command_id) {
  QMenuBar* bar = BarOf(form);
  if (bar == nullptr) return false;
  QAction* a = FindCommand(bar->actions(), command_id);
  // A disabled item returns false without being triggered.
  if (a == nullptr || !a->isEnabled()) return false;
  // trigger runs the lambda that FillList connected, which sends the id to the form.
  a->trigger();
  return true;
}

bool PressMenuAccelerator(Form& form, int32_t key, bool ctrl, bool shift) {
  QWidget* top = detail::Access::TopLevel(form);
  if (top == nullptr) return false;
  const QKeySequence seq = SequenceOf(key, ctrl, shift);
  // The first shortcut whose sequence equals the pressed one decides; if it is disabled the result
  // is false and no other shortcut is tried.
  for (QShortcut* sc : top->findChildren<QShortcut*>(kAcceleratorName, Qt::FindDirectChildrenOnly)) {
    if (sc->key() == seq) {
      if (!sc->isEnabled()) return false;
      // Emitting activated directly runs the connected lambda, as a real key press would.
      emit sc->activated();
      return true;
    }
  }
  return false;
}

std::vector<ShownMenuEntry> ShownMenuBar(Form& form) {
  QMenuBar* bar = BarOf(form);
  if (bar == nullptr) return {};
  return Describe(bar->actions());
}

int ShownAcceleratorCount(Form& form) {
  QWidget* top = detail::Access::TopLevel(form);
  if (top == nullptr) return 0;
  return static_cast<int>(top->findChildren<QShortcut*>(kAcceleratorName, Qt::FindDirectChildrenOnly).size());
}

}  // namespace plat::ui
