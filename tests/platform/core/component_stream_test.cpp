// Reading and writing component trees: a small window with controls, a labelled field with its
// own label, a command manager whose commands are its children in the stream but belong to the
// window, and a bar layout (a collection of entries holding item lists to any depth).

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Color.h"
#include "platform/core/Exception.h"
#include "platform/core/GlobalComponents.h"
#include "platform/core/PropertyTable.h"
#include "platform/stream/BinaryFormat.h"
#include "platform/stream/ComponentReader.h"
#include "platform/stream/ComponentWriter.h"

namespace {

// Names in the order in which Loaded ran, appended by the Loaded overrides below. It is shared by
// the tests, so the fixture clears it before each one.
std::vector<std::string> loadedLog;
// Messages saying whether Form1 could be found by name at two moments: when the style name is set
// and when the manager finishes loading.
std::vector<std::string> notes;

enum TAlign { alNone, alTop, alBottom, alClient };
// Single bits, so that a control holds several at once. The p.Set registration lists the names in
// the same order, and both must change together.
enum TAnchors : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };

class TFont : public TPersistent {
  COMANDOS_CLASS(TFont, TPersistent)

 public:
  const std::string& Name() const { return name_; }
  void SetName(const std::string& v) { name_ = v; }
  int Height() const { return height_; }
  void SetHeight(int v) { height_ = v; }

 private:
  // The initial values here repeat the defaults in the registration of TFont. A property equal to
  // its registered default is left out of the stream, so if the two differed, an omitted value
  // would read back as something else.
  std::string name_ = "MS Sans Serif";
  int height_ = -11;
};

class TMenu : public TComponent {
  COMANDOS_CLASS(TMenu, TComponent)

 public:
  using TComponent::TComponent;
  // The base is called first, and then the name is logged, so loadedLog shows when this menu
  // finished relative to the other components.
  void Loaded() override {
    TComponent::Loaded();
    loadedLog.push_back(Name());
  }
};

class TLabeledEdit;

// A component with two separate relations: the owner, given at construction, and the parent, set
// by SetParent, which decides where it stands in the stream. The two often differ: Button1 is
// owned by the window but has Toolbar1 as its parent.
class TControl : public TComponent {
  COMANDOS_CLASS(TControl, TComponent)

 public:
  using TComponent::TComponent;
  // The children's parent_ is cleared directly, because SetParent(nullptr) on a child would erase
  // it from controls_ while the loop walks that list. The last call then takes this control out of
  // its own parent's list, so neither side keeps a dangling pointer.
  ~TControl() override {
    for (TControl* c : controls_) c->parent_ = nullptr;
    SetParent(nullptr);
  }

  int Left() const { return left_; }
  void SetLeft(int v) { left_ = v; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  std::uint32_t Color() const { return color_; }
  void SetColor(std::uint32_t v) { color_ = v; }
  TAlign Align() const { return align_; }
  void SetAlign(TAlign v) { align_ = v; }
  unsigned Anchors() const { return anchors_; }
  void SetAnchors(unsigned v) { anchors_ = v; }
  bool Visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  TFont* Font() { return &font_; }
  TMenu* PopupMenu() const { return popupMenu_; }
  // The menu is neither owned by this control nor a child of it, so FreeNotification asks to be
  // told when it goes. Notification then clears the pointer. Null is accepted and registers
  // nothing.
  void SetPopupMenu(TMenu* m) {
    popupMenu_ = m;
    if (m) FreeNotification(m);
  }
  const TNotifyEvent& OnClick() const { return onClick_; }
  void SetOnClick(TNotifyEvent e) { onClick_ = std::move(e); }

  TControl* Parent() const { return parent_; }
  // Keeps parent_ and the parent's controls_ in step: leaves the old list, then joins the end of
  // the new one. Null only detaches. Setting the same parent again moves the control to the end,
  // which changes the order in which the children are written.
  void SetParent(TControl* p) {
    if (parent_) std::erase(parent_->controls_, this);
    parent_ = p;
    if (p) p->controls_.push_back(this);
  }
  TComponent* GetParentComponent() const override { return parent_; }
  // A parent that is no TControl becomes null in the cast, so the control ends up without a
  // parent.
  void SetParentComponent(TComponent* p) override { SetParent(dynamic_cast<TControl*>(p)); }
  // Lists the children to be written, in the order they were parented. Those not owned by root are
  // skipped, since they belong to some other component's description.
  std::vector<TComponent*> GetChildren(TComponent* root) const override {
    std::vector<TComponent*> children;
    for (TControl* c : controls_)
      if (c->Owner() == root) children.push_back(c);
    return children;
  }
  void Loaded() override;

 protected:
  // Compares addresses only, so the removal of a component other than the current menu changes
  // nothing.
  void Notification(TComponent* c, Operation op) override {
    if (op == Operation::Remove && c == popupMenu_) popupMenu_ = nullptr;
  }

 private:
  // These starting values have to agree with the defaults in the registration of TControl, for the
  // writer leaves out a property that equals its default.
  int left_ = 0;
  std::string caption_;
  std::uint32_t color_ = gfx::clBtnFace;
  TAlign align_ = alNone;
  unsigned anchors_ = akLeft | akTop;
  bool visible_ = true;
  TFont font_;
  TMenu* popupMenu_ = nullptr;
  TNotifyEvent onClick_;
  TControl* parent_ = nullptr;
  // Children in the order they are written. The pointers do not own: lifetime follows the owner,
  // and the destructor and SetParent keep the list current.
  std::vector<TControl*> controls_;
};

// A field with its label, a component of its own reached as the nested object EditLabel.
class TLabeledEdit : public TControl {
  COMANDOS_CLASS(TLabeledEdit, TControl)

 public:
  // The label is owned by the field and not by the window, so it is not counted among the window's
  // components and is not written as a child. Its caption reaches the stream as EditLabel.Caption
  // instead.
  explicit TLabeledEdit(TComponent* owner) : TControl(owner), label_(new TControl(this)) {
    label_->SetName("SubLabel");
  }
  TControl* EditLabel() const { return label_; }

 private:
  TControl* label_;
};

// Defined here because the cast needs the complete TLabeledEdit. A label inside a field is logged
// with its owner's name, as in LabeledEdit1.SubLabel. For a control with no owner the cast gives
// null and the plain name is logged.
void TControl::Loaded() {
  TComponent::Loaded();
  loadedLog.push_back(dynamic_cast<TLabeledEdit*>(Owner()) ? Owner()->Name() + "." + Name()
                                                           : Name());
}

class TAction;

class TClients;

// An entry that may show a command, a caption, or a list of further entries, which is how the
// layout nests to any depth. The command is a plain pointer that SetAction does not register
// anywhere; the entry depends on the manager to remove it when the command goes.
class TClient : public TCollectionItem {
  COMANDOS_CLASS(TClient, TCollectionItem)

 public:
  using TCollectionItem::TCollectionItem;
  // Creates the nested list on first use, so merely calling it changes what HasItems answers from
  // then on. Ask HasItems first when a list must not come into being.
  TClients* Items();
  bool HasItems() const;
  TAction* Action() const { return action_; }
  void SetAction(TAction* a) { action_ = a; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  int UsageCount() const { return usageCount_; }
  void SetUsageCount(int v) { usageCount_ = v; }

 private:
  // Null until Items is called. Afterwards it stays, even if the list becomes empty.
  std::unique_ptr<TClients> items_;
  TAction* action_ = nullptr;
  std::string caption_;
  int usageCount_ = 0;
};

// The item class handed to the base constructor is what lets Client and AddClient cast the items
// to TClient without a check.
class TClients : public TCollection {
  COMANDOS_CLASS(TClients, TCollection)

 public:
  explicit TClients(TPersistent* owner) : TCollection(TClient::StaticClass(), owner) {}
  TClient* Client(int i) const { return static_cast<TClient*>(Items(i)); }
  TClient* AddClient() { return static_cast<TClient*>(Add()); }
  bool HideUnused() const { return hideUnused_; }
  void SetHideUnused(bool v) { hideUnused_ = v; }
  // Drops every item, at any depth, that shows a.
  void Forget(const TComponent* a);

 private:
  // True is also the registered default, so only a list set to False writes Items.HideUnused.
  bool hideUnused_ = true;
};

TClients* TClient::Items() {
  if (!items_) items_ = std::make_unique<TClients>(this);
  return items_.get();
}

bool TClient::HasItems() const {
  return items_ != nullptr;
}

// One entry of the layout. Unlike TClient it holds its list by value, so Items always exists and
// needs no test before use.
class TBar : public TCollectionItem {
  COMANDOS_CLASS(TBar, TCollectionItem)

 public:
  explicit TBar(TCollection* c) : TCollectionItem(c), items_(this) {}
  TClients* Items() { return &items_; }
  TControl* ActionBar() const { return actionBar_; }
  void SetActionBar(TControl* c) { actionBar_ = c; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool v) { autoSize_ = v; }

 private:
  TClients items_;
  TControl* actionBar_ = nullptr;
  bool autoSize_ = true;
};

// The outer collection, which has properties of its own beside its entries. They are written under
// dotted names such as Bars.SessionCount, ahead of the entries themselves.
class TBars : public TCollection {
  COMANDOS_CLASS(TBars, TCollection)

 public:
  explicit TBars(TPersistent* owner) : TCollection(TBar::StaticClass(), owner) {}
  TBar* Bar(int i) const { return static_cast<TBar*>(Items(i)); }
  TBar* AddBar() { return static_cast<TBar*>(Add()); }
  int SessionCount() const { return sessionCount_; }
  void SetSessionCount(int v) { sessionCount_ = v; }
  bool ShowHints() const { return showHints_; }
  void SetShowHints(bool v) { showHints_ = v; }

 private:
  int sessionCount_ = 0;
  bool showHints_ = true;
};

class TActionManager : public TComponent {
  COMANDOS_CLASS(TActionManager, TComponent)

 public:
  explicit TActionManager(TComponent* owner) : TComponent(owner), bars_(this) {}
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& v) { fileName_ = v; }
  TBars* Bars() { return &bars_; }
  const std::string& StyleName() const { return styleName_; }
  // Also records whether Form1 can be found at this moment. DesignedForm calls it too, so a test
  // that compares notes after a load has to clear them once the designed window is built.
  void SetStyleName(const std::string& v) {
    styleName_ = v;
    notes.push_back(std::string("style read, Form1 ") +
                    (FindGlobalComponent("Form1") ? "found" : "not found"));
  }
  // The commands in the order they are written. TAction::SetManager adds and removes them; change
  // the list through that, or a command's manager_ and this list will disagree. It does not own
  // them.
  std::vector<TAction*> actions;

  std::vector<TComponent*> GetChildren(TComponent* root) const override;
  void Loaded() override {
    TComponent::Loaded();
    loadedLog.push_back(Name());
    notes.push_back(std::string("manager loaded, Form1 ") +
                    (FindGlobalComponent("Form1") ? "found" : "not found"));
  }

 protected:
  void Notification(TComponent* c, Operation op) override;

 private:
  std::string fileName_;
  TBars bars_;
  std::string styleName_;
};

// A command: a child of its manager in the stream, owned by the window.
class TAction : public TComponent {
  COMANDOS_CLASS(TAction, TComponent)

 public:
  using TComponent::TComponent;
  // Leaves the manager's list before the command is gone, so the manager does not keep a pointer
  // to it.
  ~TAction() override { SetManager(nullptr); }
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& v) { caption_ = v; }
  const TNotifyEvent& OnExecute() const { return onExecute_; }
  void SetOnExecute(TNotifyEvent e) { onExecute_ = std::move(e); }
  TActionManager* Manager() const { return manager_; }
  // Works as TControl::SetParent does: out of the old manager's list, then to the end of the new
  // one. The owner is not touched, so the command still belongs to the window.
  void SetManager(TActionManager* m) {
    if (manager_) std::erase(manager_->actions, this);
    manager_ = m;
    if (m) m->actions.push_back(this);
  }
  TComponent* GetParentComponent() const override { return manager_; }
  // Called with the parent under which the command stands in the stream. Anything but a
  // TActionManager becomes null and detaches it.
  void SetParentComponent(TComponent* p) override { SetManager(dynamic_cast<TActionManager*>(p)); }
  void Loaded() override {
    TComponent::Loaded();
    loadedLog.push_back(Name());
  }

 private:
  std::string caption_;
  TNotifyEvent onExecute_;
  TActionManager* manager_ = nullptr;
};

// Goes backwards so that Delete does not shift entries still to be visited. A deleted entry takes
// its nested list with it, so only the others are searched further, and HasItems keeps the search
// from creating lists. In DesignedForm's second bar, forgetting Cut1 empties the list under the
// heading at index 2, passes index 1 and deletes index 0, leaving two entries.
void TClients::Forget(const TComponent* a) {
  for (int i = Count(); i-- > 0;) {
    if (static_cast<const TComponent*>(Client(i)->Action()) == a)
      Delete(i);
    else if (Client(i)->HasItems())
      Client(i)->Items()->Forget(a);
  }
}

// The owner test matters when the manager itself is the root: its commands are owned by the
// window, so none is written and the description has no children.
std::vector<TComponent*> TActionManager::GetChildren(TComponent* root) const {
  std::vector<TComponent*> children;
  for (TAction* a : actions)
    if (a->Owner() == root) children.push_back(a);
  return children;
}

// Takes a departing command out of the command list and out of each bar's entries at every depth.
// For a component that is not a command shown here, both searches find nothing.
void TActionManager::Notification(TComponent* c, Operation op) {
  if (op != Operation::Remove) return;
  std::erase(actions, c);
  for (int i = 0; i < bars_.Count(); ++i) bars_.Bar(i)->Items()->Forget(c);
}

// The window: a root that streams find by name, with controls first among its children and then
// the components that have no parent of their own.
class TForm : public TControl {
  COMANDOS_CLASS(TForm, TControl)

 public:
  // Registered at construction, before it has a name. Lookups by name need the name as well, and
  // the load test shows that a window being read is not found until it has finished loading
  // itself.
  explicit TForm(TComponent* owner) : TControl(owner) { RegisterGlobalComponent(this); }
  // The window's own components may be written below another one, so those with a parent are left
  // out: Cut1 stands under ActionManager1. Controls come solely from the parent list, which means
  // an owned control without a parent is not written. For DesignedForm the order is Toolbar1,
  // LabeledEdit1, ActionManager1, PopupMenu1.
  std::vector<TComponent*> GetChildren(TComponent* root) const override {
    std::vector<TComponent*> children = TControl::GetChildren(root);
    for (TComponent* c : Components())
      if (!dynamic_cast<TControl*>(c) && !c->GetParentComponent()) children.push_back(c);
    return children;
  }
};

class TForm1 : public TForm {
  COMANDOS_CLASS(TForm1, TForm)

 public:
  using TForm::TForm;
  // Not assigned by hand: the p.Field entries below tie these pointers to the owned component of
  // the same name. They are null while there is none, as after a failed read.
  TControl* Button1 = nullptr;
  TActionManager* ActionManager1 = nullptr;
  std::vector<std::string> handled;

 private:
  // Handlers that streams refer to by name through the p.Method entries. Each logs its own name
  // and the sender's, so a test can tell which one ran and for whom.
  void ButtonClick(TComponent* sender) { handled.push_back("ButtonClick " + sender->Name()); }
  void Cut1Execute(TComponent* sender) { handled.push_back("Cut1Execute " + sender->Name()); }
};

}  // namespace

// The order of the entries in these tables is the order in which properties are written, so moving
// a line changes the stream and kDesignedDescription.
COMANDOS_REGISTER_PERSISTENT(TFont, TPersistent, [](PropertyTable<TFont>& p) {
  p.String("Name", "MS Sans Serif", &TFont::Name, &TFont::SetName);
  p.Integer("Height", -11, &TFont::Height, &TFont::SetHeight);
})
COMANDOS_REGISTER_COMPONENT(TMenu, TComponent)
COMANDOS_REGISTER_COMPONENT(TControl, TComponent, [](PropertyTable<TControl>& p) {
  p.Integer("Left", 0, &TControl::Left, &TControl::SetLeft);
  // The names stand in the order of the TAlign values: alTop is 1 and second in the list. A new
  // value needs its name in the same place.
  p.Enum<TAlign>("Align", alNone, {"alNone", "alTop", "alBottom", "alClient"}, &TControl::Align,
                 &TControl::SetAlign);
  // Each name stands for one bit, the first for the lowest. A value of 5, akLeft with akRight, is
  // written as [akLeft, akRight].
  p.Set<unsigned>("Anchors", akLeft | akTop, {"akLeft", "akTop", "akRight", "akBottom"},
                  &TControl::Anchors, &TControl::SetAnchors);
  p.String("Caption", "", &TControl::Caption, &TControl::SetCaption);
  // Written as a name where the colour has one and as a number otherwise; the designed window has
  // one of each, clGrayText and 15921906.
  p.Color("Color", gfx::clBtnFace, &TControl::Color, &TControl::SetColor);
  // A nested object is not replaced when read. Its properties are set one by one through dotted
  // names such as Font.Name.
  p.Object("Font", &TControl::Font);
  // Stored as the component's name, which may come before the component itself in the stream. Such
  // names are therefore resolved later in the read, not when they are met.
  p.Reference("PopupMenu", &TControl::PopupMenu, &TControl::SetPopupMenu);
  p.Boolean("Visible", true, &TControl::Visible, &TControl::SetVisible);
  p.Event("OnClick", &TControl::OnClick, &TControl::SetOnClick);
})
COMANDOS_REGISTER_COMPONENT(TLabeledEdit, TControl, [](PropertyTable<TLabeledEdit>& p) {
  p.Object("EditLabel", &TLabeledEdit::EditLabel);
})
COMANDOS_REGISTER_ITEM(TClient, TCollectionItem, [](PropertyTable<TClient>& p) {
  // StoredIf lets the writer ask whether there is a list before it calls Items, which would create
  // one.
  p.Collection("Items", &TClient::Items).StoredIf(&TClient::HasItems);
  p.Reference("Action", &TClient::Action, &TClient::SetAction);
  p.String("Caption", "", &TClient::Caption, &TClient::SetCaption);
  p.Integer("UsageCount", 0, &TClient::UsageCount, &TClient::SetUsageCount);
})
COMANDOS_REGISTER_PERSISTENT(TClients, TCollection, [](PropertyTable<TClients>& p) {
  p.Boolean("HideUnused", true, &TClients::HideUnused, &TClients::SetHideUnused);
})
COMANDOS_REGISTER_ITEM(TBar, TCollectionItem, [](PropertyTable<TBar>& p) {
  // Needs no StoredIf, as the list is part of the bar. An empty list with default settings adds
  // nothing, so an untouched bar shows as ().
  p.Collection("Items", &TBar::Items);
  p.Reference("ActionBar", &TBar::ActionBar, &TBar::SetActionBar);
  p.Boolean("AutoSize", true, &TBar::AutoSize, &TBar::SetAutoSize);
})
COMANDOS_REGISTER_PERSISTENT(TBars, TCollection, [](PropertyTable<TBars>& p) {
  p.Integer("SessionCount", 0, &TBars::SessionCount, &TBars::SetSessionCount);
  p.Boolean("ShowHints", true, &TBars::ShowHints, &TBars::SetShowHints);
})
COMANDOS_REGISTER_COMPONENT(TActionManager, TComponent, [](PropertyTable<TActionManager>& p) {
  p.String("FileName", "", &TActionManager::FileName, &TActionManager::SetFileName);
  p.Collection("Bars", &TActionManager::Bars);
  // A property with its own read and write functions instead of a getter, setter and default. The
  // writer puts it after the design position, which is why StyleName follows Left and Top in the
  // expected text although it is registered here.
  p.Defined(
      "StyleName",
      [](TActionManager& m, const stream::Value& v) {
        m.SetStyleName(property_value::ReadString(v));
      },
      [](const TActionManager& m) -> std::optional<stream::Value> {
        // No value means the property is left out. Without this test a manager with no style would
        // write an empty StyleName, and reading that would call SetStyleName.
        if (m.StyleName().empty()) return std::nullopt;
        return stream::Value::Str(m.StyleName());
      });
})
COMANDOS_REGISTER_COMPONENT(TAction, TComponent, [](PropertyTable<TAction>& p) {
  p.String("Caption", "", &TAction::Caption, &TAction::SetCaption);
  p.Event("OnExecute", &TAction::OnExecute, &TAction::SetOnExecute);
})
COMANDOS_REGISTER_COMPONENT(TForm, TControl)
COMANDOS_REGISTER_COMPONENT(TForm1, TForm, [](PropertyTable<TForm1>& p) {
  // A handler name in a stream is looked up among these entries. One that is not registered, such
  // as Button1Click, fails the read with an invalid property value.
  p.Method("ButtonClick", &TForm1::ButtonClick);
  p.Method("Cut1Execute", &TForm1::Cut1Execute);
  p.Field("Button1", &TForm1::Button1);
  p.Field("ActionManager1", &TForm1::ActionManager1);
})

namespace {

using stream::Object;
using stream::Property;
using stream::Value;
using stream::ValueKind;

// Declared ahead because collections make the two functions call each other.
std::string Render(const Value& v);

std::string RenderProperties(const std::vector<Property>& properties) {
  std::string s;
  for (const Property& p : properties)
    s += (s.empty() ? "" : "; ") + p.name + " = " + Render(p.value);
  return s;
}

// Integers and strings are caught before the switch whatever their stored kind, so the text does
// not tell an Int64 from a shorter integer or an LString from a Utf8String. Quotes inside a string
// are not escaped: the result is for comparing, not for reading back.
std::string Render(const Value& v) {
  if (v.IsInteger()) return std::to_string(v.integer);
  if (v.IsString()) return "'" + v.text + "'";
  switch (v.kind) {
    case ValueKind::Ident:
      return v.text;
    case ValueKind::True:
      return "True";
    case ValueKind::False:
      return "False";
    case ValueKind::Set: {
      std::string s;
      for (const std::string& n : v.names) s += (s.empty() ? "" : ", ") + n;
      return "[" + s + "]";
    }
    case ValueKind::Collection: {
      std::string s;
      // The parentheses are added even for an entry with no properties, so two empty entries give
      // <()()> and the count stays visible.
      for (const stream::CollectionItem& item : v.items)
        s += "(" + RenderProperties(item.properties) + ")";
      return "<" + s + ">";
    }
    default:
      return "?";
  }
}

// The object as lines: "Name: Class", then its properties and its children, indented.
void Describe(const Object& o, const std::string& indent, std::vector<std::string>& lines) {
  lines.push_back(indent + o.name + ": " + o.className);
  for (const Property& p : o.properties)
    lines.push_back(indent + "  " + p.name + " = " + Render(p.value));
  // Children follow all the properties of their parent, two spaces deeper at each level.
  for (const Object& child : o.children) Describe(child, indent + "  ", lines);
}

std::vector<std::string> Describe(const Object& o) {
  std::vector<std::string> lines;
  Describe(o, "", lines);
  return lines;
}

Object Entry(std::string className, std::string name, std::vector<Property> properties = {}) {
  Object o;
  o.className = std::move(className);
  o.name = std::move(name);
  o.properties = std::move(properties);
  return o;
}

Property Prop(std::string name, Value v) {
  return Property{std::move(name), std::move(v)};
}

// The outer braces list the entries and the inner ones the properties of each. The entries carry
// no index and a Null kind. Items({{}}) is one entry without properties, not an empty list.
Value Items(std::vector<std::vector<Property>> items) {
  std::vector<stream::CollectionItem> list;
  for (auto& properties : items)
    list.push_back({std::nullopt, ValueKind::Null, std::move(properties)});
  return Value::CollectionOf(std::move(list));
}

// The designed window, built in code.
struct DesignedForm {
  std::unique_ptr<TForm1> form = std::make_unique<TForm1>(nullptr);

  DesignedForm() {
    TForm1& f = *form;
    f.SetName("Form1");
    f.SetCaption("Trabalhando");
    f.Font()->SetName("Tahoma");

    auto* toolbar = new TControl(&f);
    toolbar->SetName("Toolbar1");
    toolbar->SetParent(&f);
    toolbar->SetAlign(alTop);
    // akRight in place of akTop, so the set differs from the default of akLeft with akTop and gets
    // written.
    toolbar->SetAnchors(akLeft | akRight);

    auto* button = new TControl(&f);
    button->SetName("Button1");
    button->SetParent(toolbar);
    button->SetLeft(11);
    button->SetColor(gfx::clGrayText);
    // Only the method name is given and the callable is left empty. That is enough for writing; a
    // handler that can be called comes from reading the stream into a TForm1.
    button->SetOnClick(TNotifyEvent{"ButtonClick", {}});

    auto* edit = new TLabeledEdit(&f);
    edit->SetName("LabeledEdit1");
    edit->SetParent(&f);
    edit->SetLeft(24);
    edit->EditLabel()->SetCaption("Nome:");
    edit->SetColor(15921906);

    auto* manager = new TActionManager(&f);
    manager->SetName("ActionManager1");
    manager->SetFileName("Actions.conf");
    // The manager has no Left or Top property of its own in the table. The design position is what
    // appears under those names in the stream.
    manager->SetDesignLeft(400);
    manager->SetDesignTop(168);
    manager->SetStyleName("XP Style");
    manager->Bars()->SetSessionCount(1);

    auto* cut = new TAction(&f);
    cut->SetName("Cut1");
    // Makes the command a child of the manager in the stream, while its owner remains the window.
    cut->SetManager(manager);
    cut->SetCaption("Rec&ortar");
    cut->SetOnExecute(TNotifyEvent{"Cut1Execute", {}});

    auto* menu = new TMenu(&f);
    menu->SetName("PopupMenu1");
    menu->SetDesignLeft(32);
    toolbar->SetPopupMenu(menu);  // named before the menu's own entry: a forward reference

    // Left untouched to show that a bar with nothing but defaults still counts as an entry. It is
    // written as () and keeps the next bar at index 1.
    manager->Bars()->AddBar();
    TBar* bar = manager->Bars()->AddBar();
    bar->SetActionBar(toolbar);
    bar->Items()->AddClient()->SetAction(cut);
    bar->Items()->AddClient()->SetCaption("-");
    TClient* heading = bar->Items()->AddClient();
    heading->SetCaption("&Editar");
    TClient* sub = heading->Items()->AddClient();
    // The same command as in the first entry, one level deeper, so that forgetting it has to reach
    // both depths.
    sub->SetAction(cut);
    sub->SetUsageCount(2);
    heading->Items()->SetHideUnused(false);
  }
};

// What DesignedForm should give when written. Visible and Font.Height are missing because they
// equal their defaults. The long Bars value is two adjacent literals that join into one line, so a
// comma between them would break the comparison.
const std::vector<std::string> kDesignedDescription = {
    "Form1: TForm1",
    "  Caption = 'Trabalhando'",
    "  Font.Name = 'Tahoma'",
    "  Toolbar1: TControl",
    "    Align = alTop",
    "    Anchors = [akLeft, akRight]",
    "    PopupMenu = PopupMenu1",
    "    Button1: TControl",
    "      Left = 11",
    "      Color = clGrayText",
    "      OnClick = ButtonClick",
    "  LabeledEdit1: TLabeledEdit",
    "    Left = 24",
    "    Color = 15921906",
    "    EditLabel.Caption = 'Nome:'",
    "  ActionManager1: TActionManager",
    "    FileName = 'Actions.conf'",
    "    Bars.SessionCount = 1",
    "    Bars = <()(Items = <(Action = Cut1)(Caption = '-')(Items.HideUnused = False; Items = "
    "<(Action = Cut1; UsageCount = 2)>; Caption = '&Editar')>; ActionBar = Toolbar1)>",
    "    Left = 400",
    "    Top = 168",
    "    StyleName = 'XP Style'",
    "    Cut1: TAction",
    "      Caption = 'Rec&ortar'",
    "      OnExecute = Cut1Execute",
    "  PopupMenu1: TMenu",
    "    Left = 32",
};

// A fresh, unnamed window loaded from object, as the program constructs its main window.
std::unique_ptr<TForm1> Load(const Object& object) {
  // If the read throws, the unique_ptr frees the window on the way out. The result telling whether
  // every reference was set is not looked at here.
  auto form = std::make_unique<TForm1>(nullptr);
  stream::ReadComponent(object, *form);
  return form;
}

class ComponentStreamTest : public ::testing::Test {
 protected:
  // Both logs outlive a test, so without this a test would see what earlier ones left behind.
  void SetUp() override {
    loadedLog.clear();
    notes.clear();
  }
};

TEST_F(ComponentStreamTest, WritesChangedPropertiesInRegistrationOrderWithNestedNames) {
  DesignedForm designed;
  // Inherited properties come before a class's own: LabeledEdit1 lists Left and Color from
  // TControl and then EditLabel.Caption.
  EXPECT_EQ(Describe(stream::WriteComponent(*designed.form)), kDesignedDescription);
}

TEST_F(ComponentStreamTest, ReadingWhatWasWrittenGivesTheSameTreeWithLiveReferences) {
  Object written;
  {
    // The designed window lives in an inner scope so that it is gone before the loading starts.
    // The written tree holds names and values, no pointers into it, and Form1 then stands for the
    // new window alone.
    DesignedForm designed;
    written = stream::WriteComponent(*designed.form);
  }
  std::unique_ptr<TForm1> form = Load(written);
  // Writing the loaded window again covers every property in the description at once. The checks
  // below add what text cannot show: that names became pointers to the new window's own
  // components.
  EXPECT_EQ(Describe(stream::WriteComponent(*form)), kDesignedDescription);

  EXPECT_EQ(form->Name(), "Form1");
  ASSERT_NE(form->Button1, nullptr);
  ASSERT_NE(form->ActionManager1, nullptr);
  auto* toolbar = dynamic_cast<TControl*>(form->FindComponent("Toolbar1"));
  EXPECT_EQ(form->Button1->Parent(), toolbar);
  EXPECT_EQ(toolbar->PopupMenu(), form->FindComponent("PopupMenu1"));
  auto* cut = dynamic_cast<TAction*>(form->FindComponent("Cut1"));
  EXPECT_EQ(cut->Owner(), form.get());
  EXPECT_EQ(cut->Manager(), form->ActionManager1);
  TBars* bars = form->ActionManager1->Bars();
  EXPECT_EQ(bars->Bar(1)->ActionBar(), toolbar);
  // Bar 1 is the one with content, entry 2 is the heading, and its first entry is the nested use
  // of Cut1.
  EXPECT_EQ(bars->Bar(1)->Items()->Client(2)->Items()->Client(0)->Action(), cut);

  // Calling the events proves that the names were bound to methods of this window, which the
  // rendered text would not reveal.
  form->Button1->OnClick()(form->Button1);
  cut->OnExecute()(cut);
  EXPECT_EQ(form->handled, (std::vector<std::string>{"ButtonClick Button1", "Cut1Execute Cut1"}));
}

TEST_F(ComponentStreamTest, WrittenAsItGoesTheStreamIsTheBytesOfItsTree) {
  DesignedForm designed;
  // Children, a sub-component, item lists to any depth, an empty one with settings of its own.
  for (TComponent* root : {static_cast<TComponent*>(designed.form.get()),
                           static_cast<TComponent*>(designed.form->ActionManager1)}) {
    SCOPED_TRACE(root->Name());
    // Two routes must give the same bytes: writing straight to a sink, and building the whole tree
    // before turning it into binary.
    const std::vector<std::uint8_t> streamed = stream::WriteBinary(
        [root](stream::ObjectSink& sink) { stream::WriteComponent(*root, sink); });
    EXPECT_EQ(streamed, stream::WriteBinary(stream::WriteComponent(*root)));
    EXPECT_EQ(Describe(stream::ReadBinary(streamed)), Describe(stream::WriteComponent(*root)));
  }
}

TEST_F(ComponentStreamTest, FinishesLoadingTheRootFirstThenEachComponentAfterItsNestedOnes) {
  Object written;
  {
    DesignedForm designed;
    written = stream::WriteComponent(*designed.form);
  }
  loadedLog.clear();
  // Needed because building DesignedForm set the style name and so left a note of its own.
  notes.clear();
  std::unique_ptr<TForm1> form = Load(written);
  // After the window, the order is from the inside out: Button1 before Toolbar1, the label before
  // its field, Cut1 before its manager.
  EXPECT_EQ(loadedLog,
            (std::vector<std::string>{"Form1", "Button1", "Toolbar1", "LabeledEdit1.SubLabel",
                                      "LabeledEdit1", "Cut1", "ActionManager1", "PopupMenu1"}));
  // While its description is read the window cannot be found by name; once it has finished
  // loading (before its components do) it can.
  EXPECT_EQ(notes, (std::vector<std::string>{"style read, Form1 not found",
                                             "manager loaded, Form1 found"}));
  EXPECT_FALSE(form->IsLoading());
  EXPECT_FALSE(form->Button1->IsLoading());
}

TEST_F(ComponentStreamTest, ReadsALayoutIntoTheExistingManagerWithReferencesToTheWindow) {
  DesignedForm designed;
  TActionManager* manager = designed.form->ActionManager1;
  ASSERT_NE(manager, nullptr);
  manager->SetName("Other");  // the file's object name is given to the manager

  Object file;
  file.className = "TSomethingElse";  // not checked: the manager is what is read into
  file.name = "ActionManager1";
  file.properties = {
      Prop("Bars.SessionCount", Value::Integer(4)),
      Prop("Bars",
           Items({{Prop("Items", Items({{Prop("Action", Value::Identifier("Form1.Cut1")),
                                         Prop("UsageCount", Value::Integer(3))},
                                        {Prop("Action", Value::Identifier("Form1.Gone"))}})),
                   Prop("ActionBar", Value::Identifier("Form1.Toolbar1"))}})),
  };
  // With the manager as root, names such as Form1.Cut1 begin with the owner's name because the
  // components they mean lie outside the tree being read.
  stream::ReadComponent(file, *manager);

  EXPECT_EQ(manager->Name(), "ActionManager1");
  EXPECT_EQ(manager->FileName(), "Actions.conf");  // absent: kept
  EXPECT_EQ(manager->StyleName(), "XP Style");
  TBars* bars = manager->Bars();
  EXPECT_EQ(bars->SessionCount(), 4);
  // The designed layout had two bars, so a count of 1 shows replacement and not appending.
  ASSERT_EQ(bars->Count(), 1);  // the entries read replace the designed ones
  EXPECT_EQ(bars->Bar(0)->ActionBar(), designed.form->FindComponent("Toolbar1"));
  TClients* items = bars->Bar(0)->Items();
  ASSERT_EQ(items->Count(), 2);
  EXPECT_EQ(items->Client(0)->Action(), designed.form->FindComponent("Cut1"));
  EXPECT_EQ(items->Client(0)->UsageCount(), 3);
  EXPECT_EQ(items->Client(1)->Action(), nullptr);  // names nothing: left unset
  // Only the manager was read, so the window and the components it refers to do not go through
  // Loaded again.
  EXPECT_EQ(loadedLog, std::vector<std::string>{"ActionManager1"});

  // Written back, references to the window's components carry the owner's name.
  const Object rewritten = stream::WriteComponent(*manager);
  // The second entry now shows as (): its unresolved name was not kept, so it is lost on
  // rewriting.
  EXPECT_EQ(RenderProperties(rewritten.properties),
            "FileName = 'Actions.conf'; Bars.SessionCount = 4; Bars = <(Items = <(Action = "
            "Form1.Cut1; UsageCount = 3)()>; ActionBar = Form1.Toolbar1)>; Left = 400; Top = "
            "168; StyleName = 'XP Style'");
  EXPECT_TRUE(rewritten.children.empty());  // its commands belong to the window
}

// The read tells whether every reference took what it names, so that a reader can leave out
// looking for the ones left unset when none was.
TEST_F(ComponentStreamTest, ReadTellsWhetherEveryReferenceWasSet) {
  const struct {
    const char* action;
    bool everySet;
  } cases[] = {
      {"Form1.Cut1", true},       // a command of the window
      {"Form1.Gone", false},      // names nothing
      {"Form1.Toolbar1", false},  // a component the property does not take
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // A new window for each case, because a read replaces the bars of the manager it is given.
    DesignedForm designed;
    Object file;
    file.className = "TActionManager";
    file.properties = {
        Prop("Bars", Items({{Prop("Items", Items({{Prop("Action", Value::Identifier(c.action))}})),
                             Prop("ActionBar", Value::Identifier("Form1.Toolbar1"))}})),
    };
    // ActionBar resolves in all three cases, so the result depends on Action alone. An unset
    // reference is reported through the return value and does not throw.
    EXPECT_EQ(stream::ReadComponent(file, *designed.form->ActionManager1), c.everySet);
  }
}

TEST_F(ComponentStreamTest, AcceptsEveryIntegerWidthStringKindAndColourForm) {
  // Changes the stored kind and keeps the content, to get forms of a value other than the one its
  // factory function picks.
  auto withKind = [](Value v, ValueKind k) {
    v.kind = k;
    return v;
  };
  // One property to read and the expected state of all three, so each case also shows that the
  // other two keep their defaults.
  struct Case {
    Property property;
    int left;
    std::string caption;
    std::uint32_t color;
  } cases[] = {
      {Prop("Left", withKind(Value::Integer(5), ValueKind::Int64)), 5, "", gfx::clBtnFace},
      {Prop("Left", Value::Integer(-40000)), -40000, "", gfx::clBtnFace},
      {Prop("Caption", withKind(Value::Str("a"), ValueKind::LString)), 0, "a", gfx::clBtnFace},
      {Prop("Caption", withKind(Value::Str("\xC3\xA7"), ValueKind::Utf8String)), 0, "\xC3\xA7",
       gfx::clBtnFace},
      {Prop("Caption", Value::Str("Sele\xC3\xA7\xC3\xA3o")), 0, "Sele\xC3\xA7\xC3\xA3o",
       gfx::clBtnFace},
      {Prop("Color", Value::Identifier("clWindow")), 0, "", gfx::clWindow},
      {Prop("Color", Value::Integer(-16777201)), 0, "", gfx::clBtnFace},
      {Prop("Color", Value::Integer(255)), 0, "", gfx::clRed},
  };
  // -40000 does not fit in 16 bits and so needs a wider integer. -16777201 taken as an unsigned
  // 32-bit number is 0xFF00000F, the value expected for clBtnFace, so negative numbers must keep
  // their bit pattern when read as colours.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.property.name);
    Object o = Entry("TForm1", "Form1");
    o.children.push_back(Entry("TControl", "Button1", {c.property}));
    std::unique_ptr<TForm1> form = Load(o);
    EXPECT_EQ(form->Button1->Left(), c.left);
    EXPECT_EQ(form->Button1->Caption(), c.caption);
    EXPECT_EQ(form->Button1->Color(), c.color);
  }
}

// Each case has one faulty child and the exact message it should give. For a property the message
// holds the path from the component down, then the reason. Inside a collection entry the reason
// names just the last part, as in Property Nope, while for a nested object it keeps the dotted
// name, as in Property Font.Nope.
TEST_F(ComponentStreamTest, ReportsWhatCannotBeReadAndUndoesTheComponentsItCreated) {
  struct Case {
    const char* what;
    Object child;
    std::string message;
  } cases[] = {
      {"unknown class", Entry("TNope", "Nope1"), "Class TNope not found"},
      {"class that is no component", Entry("TFont", "Font1"), "Class TFont not found"},
      {"unknown property", Entry("TControl", "Button1", {Prop("Nope", Value::Integer(1))}),
       "Error reading Button1.Nope: Property Nope does not exist"},
      {"wrong kind", Entry("TControl", "Button1", {Prop("Left", Value::Str("x"))}),
       "Error reading Button1.Left: Invalid property value"},
      {"unknown enumeration value",
       Entry("TControl", "Button1", {Prop("Align", Value::Identifier("alMiddle"))}),
       "Error reading Button1.Align: Invalid property value"},
      {"unknown handler",
       Entry("TControl", "Button1", {Prop("OnClick", Value::Identifier("Button1Click"))}),
       "Error reading Button1.OnClick: Invalid property value"},
      {"unknown nested property",
       Entry("TControl", "Button1", {Prop("Font.Nope", Value::Integer(1))}),
       "Error reading Button1.Font.Nope: Property Font.Nope does not exist"},
      {"dotted name through a plain value",
       Entry("TControl", "Button1", {Prop("Caption.Length", Value::Integer(1))}),
       "Error reading Button1.Caption.Length: Property Caption.Length does not exist"},
      {"unknown property of a nested item",
       Entry("TActionManager", "ActionManager1",
             {Prop("Bars", Items({{Prop("Items", Items({{Prop("Nope", Value::Integer(1))}}))}}))}),
       "Error reading ActionManager1.Bars.Items.Nope: Property Nope does not exist"},
      {"collection given a plain value",
       Entry("TActionManager", "ActionManager1", {Prop("Bars", Value::Integer(5))}),
       "Error reading ActionManager1.Bars: Invalid property value"},
      {"invalid component name", Entry("TControl", "1Button"),
       "\"1Button\" is not a valid component name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    loadedLog.clear();
    Object o = Entry("TForm1", "Form1", {Prop("Caption", Value::Str("read"))});
    // A valid child ahead of the faulty one, so that the read has already created something that
    // it must free again.
    o.children.push_back(Entry("TMenu", "PopupMenu1"));
    o.children.push_back(c.child);
    auto form = std::make_unique<TForm1>(nullptr);
    try {
      stream::ReadComponent(o, *form);
      // Reached only when nothing was thrown. The checks after the catch run in either case.
      ADD_FAILURE() << "read";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), c.message);
    }
    EXPECT_EQ(form->Caption(), "read");    // applied before the failure: kept
    EXPECT_EQ(form->ComponentCount(), 0);  // created by the failed read: freed
    EXPECT_EQ(form->Button1, nullptr);
    // The loading state has to end on failure as well, and no component may have had Loaded
    // called, since none was read completely.
    EXPECT_FALSE(form->IsLoading());
    EXPECT_TRUE(loadedLog.empty());
  }
}

TEST_F(ComponentStreamTest, AFailedLayoutReadKeepsWhatWasReadBeforeTheFailure) {
  DesignedForm designed;
  TActionManager* manager = designed.form->ActionManager1;
  Object file = Entry("TActionManager", "ActionManager1");
  file.properties = {
      Prop("FileName", Value::Str("Other.conf")),
      Prop("Bars.SessionCount", Value::Integer(7)),
      Prop("Bars", Items({{Prop("ActionBar", Value::Identifier("Form1.Toolbar1"))},
                          {Prop("Visible", Value::Boolean(false))}})),
  };
  // The second bar fails, as TBar has no Visible property. By then the file name, the session
  // count and the first bar have been applied, and unlike created components they are not undone.
  EXPECT_THROW(stream::ReadComponent(file, *manager), EReadError);
  EXPECT_EQ(manager->FileName(), "Other.conf");
  EXPECT_EQ(manager->Bars()->SessionCount(), 7);
  // The first bar exists but its reference was still waiting to be resolved when the read failed,
  // so it stays null.
  EXPECT_EQ(manager->Bars()->Bar(0)->ActionBar(), nullptr);  // references are not resolved
  EXPECT_FALSE(manager->IsLoading());
}

TEST_F(ComponentStreamTest, ARepeatedCollectionDropsTheReferencesOfTheItemsItReplaces) {
  DesignedForm designed;
  TActionManager* manager = designed.form->ActionManager1;
  Object file = Entry("TActionManager", "ActionManager1");
  const Value bars =
      Items({{Prop("Items", Items({{Prop("Action", Value::Identifier("Form1.Cut1"))}})),
              Prop("ActionBar", Value::Identifier("Form1.Toolbar1"))}});
  // The same property twice: the second list replaces the entries of the first while their
  // references are still waiting. Those must be dropped, or resolving them later would write into
  // entries that no longer exist.
  file.properties = {Prop("Bars", bars), Prop("Bars", Items({{}}))};
  stream::ReadComponent(file, *manager);
  ASSERT_EQ(manager->Bars()->Count(), 1);
  EXPECT_EQ(manager->Bars()->Bar(0)->ActionBar(), nullptr);
  EXPECT_EQ(manager->Bars()->Bar(0)->Items()->Count(), 0);
}

TEST_F(ComponentStreamTest, ReadingAgainReusesTheComponentsOfTheSameName) {
  Object written;
  {
    DesignedForm designed;
    written = stream::WriteComponent(*designed.form);
  }
  std::unique_ptr<TForm1> form = Load(written);
  // Kept to compare addresses after the second read: an equal count alone would not rule out that
  // the button was freed and created anew.
  TControl* button = form->Button1;
  const int count = form->ComponentCount();
  // The first child of the first child is Button1 under Toolbar1. It already has Left = 11, so
  // this is a second Left in the same list, and the later one takes effect.
  written.children[0].children[0].properties.push_back(Prop("Left", Value::Integer(99)));
  stream::ReadComponent(written, *form);
  EXPECT_EQ(form->ComponentCount(), count);
  EXPECT_EQ(form->Button1, button);
  EXPECT_EQ(button->Left(), 99);
}

TEST_F(ComponentStreamTest, AComponentThatGoesIsForgottenByThoseThatReferToIt) {
  DesignedForm designed;
  TActionManager* manager = designed.form->ActionManager1;
  TBars* bars = manager->Bars();
  ASSERT_EQ(bars->Bar(1)->Items()->Count(), 3);
  // A command that goes takes its items, at every depth, with it.
  delete designed.form->FindComponent("Cut1");
  EXPECT_EQ(bars->Bar(1)->Items()->Count(), 2);
  // The heading was at index 2 and moved to 1 when the first entry was deleted. Its own list
  // remains, now empty.
  EXPECT_EQ(bars->Bar(1)->Items()->Client(1)->Items()->Count(), 0);
  // The toolbar hears that its menu is gone, although the menu is no child of it.
  auto* toolbar = static_cast<TControl*>(designed.form->FindComponent("Toolbar1"));
  delete designed.form->FindComponent("PopupMenu1");
  EXPECT_EQ(toolbar->PopupMenu(), nullptr);
  // Once freed, the window must also be gone from the global list, or a later lookup of Form1
  // would return a dangling pointer.
  designed.form.reset();
  EXPECT_EQ(FindGlobalComponent("Form1"), nullptr);
}

}  // namespace
