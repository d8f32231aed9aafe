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

struct FieldResource {
  int id = 0;
  FieldKind kind = FieldKind::Label;
  std::string caption;
  int x = 0, y = 0, width = 0, height = 0;
  bool enabled = true;
  bool read_only = false;
  bool checked = false;    // radio button selected when the dialog opens
  std::vector<int> pages;  // tab control: the page dialogs in tab order
};

struct DialogResource {
  int id = 0;
  std::string caption;
  int width = 0, height = 0;
  std::vector<FieldResource> fields;
};

struct MenuItemResource {
  int id = 0;
  std::string caption;
};

struct MenuResource {
  int id = 0;
  std::string caption;
  std::vector<MenuItemResource> items;
};

struct ResourceTable {
  std::span<const DialogResource> dialogs;
  std::span<const MenuResource> menus;
};

// The dialog of that id in the table, or nullptr.
inline const DialogResource* find_dialog(std::span<const DialogResource> table, int id) {
  for (const DialogResource& d : table)
    if (d.id == id) return &d;
  return nullptr;
}

inline const FieldResource* find_field(const DialogResource& dialog, int id) {
  for (const FieldResource& f : dialog.fields)
    if (f.id == id) return &f;
  return nullptr;
}

}  // namespace winkit
