#pragma once
// Dialog resources: each dialog is a table of fields keyed by their numeric ids, in dialog
// units (a quarter of the average character width across, an eighth of its height down).

#include <span>
#include <string>
#include <vector>

namespace winkit {

enum class FieldKind {
  Label,
  GroupBox,
  RadioButton,
  LineEdit,
  MultiLineEdit,  // Enter starts a new line; scrolls vertically
  PushButton,
  DefaultPushButton,
  Picture,
  TabControl,  // its pages are dialogs of their own, named in `pages`
};

struct FieldSpec {
  int id = 0;
  FieldKind kind = FieldKind::Label;
  std::string caption;
  int x = 0, y = 0, width = 0, height = 0;
  bool enabled = true;
  bool read_only = false;
  bool checked = false;    // radio button selected when the dialog opens
  std::vector<int> pages;  // tab control: the page dialogs in tab order
};

struct DialogSpec {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  std::vector<FieldSpec> fields;
};

struct MenuItemSpec {
  int id = 0;
  std::string caption;
};

struct MenuSpec {
  int id = 0;
  std::string caption;
  std::vector<MenuItemSpec> items;
};

struct ResourceTable {
  std::span<const DialogSpec> dialogs;
  std::span<const MenuSpec> menus;
};

// The dialog of that id in the table, or nullptr.
inline const DialogSpec* find_dialog(std::span<const DialogSpec> table, int id) {
  for (const DialogSpec& d : table)
    if (d.id == id) return &d;
  return nullptr;
}

inline const FieldSpec* find_field(const DialogSpec& dialog, int id) {
  for (const FieldSpec& f : dialog.fields)
    if (f.id == id) return &f;
  return nullptr;
}

}  // namespace winkit
