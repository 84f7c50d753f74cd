/*
 * Puts the program's windows and controls on the accessibility bus through sd-bus, answers calls
 * on them and tells of their changes. The first idle pass posts a search for the bus; once
 * connected, the bridge makes its AccessibleTree, registers the interfaces for a path prefix and
 * asks the registry to embed the application. From then on an idle pass runs Pump, which emits
 * what changed, lets sd-bus run the static callbacks for waiting calls and emits what those
 * changed. The callbacks get an object's id in place of a data pointer and reach the tree through
 * one file-wide pointer, so only one bridge serves at a time.
 */
#include "platform/a11y/AtspiBridge.h"

#include <poll.h>
#include <systemd/sd-bus.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "platform/a11y/Atspi.h"
#include "platform/a11y/AtspiText.h"
#include "platform/a11y/SdBus.h"
#include "platform/controls/CustomEdit.h"
#include "platform/wm/Application.h"
#include "platform/wm/Control.h"
#include "platform/wm/CustomForm.h"

namespace a11y {

namespace {

// Goes out with an empty bus name where a reference is due but there is no object, since an object
// path on D-Bus may not be empty.
constexpr const char* kNullPath = "/org/a11y/atspi/null";
constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
constexpr const char* kApplicationInterface = "org.a11y.atspi.Application";
constexpr const char* kAction = "org.a11y.atspi.Action";
constexpr const char* kComponent = "org.a11y.atspi.Component";
// How long asking the session bus where the accessibility bus is may take.
constexpr std::uint64_t kAskTimeoutUsec = 1000000;

AtspiBridge* bridge = nullptr;  // the one registered; the bus callbacks reach it here

// The switch has no default, so that a compiler can point out a role added without a name here.
// None and a value outside the enum end in "invalid".
const char* RoleName(TAccessibleRole role) {
  switch (role) {
    case TAccessibleRole::Alert:
      return "alert";
    case TAccessibleRole::CheckBox:
      return "check box";
    case TAccessibleRole::CheckMenuItem:
      return "check menu item";
    case TAccessibleRole::ComboBox:
      return "combo box";
    case TAccessibleRole::Dialog:
      return "dialog";
    case TAccessibleRole::Filler:
      return "filler";
    case TAccessibleRole::Frame:
      return "frame";
    case TAccessibleRole::Label:
      return "label";
    case TAccessibleRole::List:
      return "list";
    case TAccessibleRole::ListItem:
      return "list item";
    case TAccessibleRole::ListBox:
      return "list box";
    case TAccessibleRole::Menu:
      return "menu";
    case TAccessibleRole::MenuBar:
      return "menu bar";
    case TAccessibleRole::MenuItem:
      return "menu item";
    case TAccessibleRole::PageTab:
      return "page tab";
    case TAccessibleRole::PageTabList:
      return "page tab list";
    case TAccessibleRole::Panel:
      return "panel";
    case TAccessibleRole::PopupMenu:
      return "popup menu";
    case TAccessibleRole::PushButton:
      return "push button";
    case TAccessibleRole::Separator:
      return "separator";
    case TAccessibleRole::Text:
      return "text";
    case TAccessibleRole::ToolBar:
      return "tool bar";
    case TAccessibleRole::Window:
      return "window";
    case TAccessibleRole::Application:
      return "application";
    case TAccessibleRole::Grouping:
      return "grouping";
    case TAccessibleRole::None:
      break;
  }
  return "invalid";
}

}  // namespace

// Asks the environment first, then the backend, and only then the session bus, whose answer it has
// to wait for. A source that fails or has nothing leads to an empty address, which Start takes as
// having no accessibility bus.
std::string FindAccessibilityBus(backend::Backend& backend) {
  if (const char* announced = std::getenv("AT_SPI_BUS_ADDRESS"); announced && *announced)
    return announced;
  if (std::string address = backend.AccessibilityBusAddress(); !address.empty()) return address;
  // Only a session bus that is announced is asked; none is looked for elsewhere.
  if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); !session || !*session)
    return {};
  sd_bus* bus = nullptr;
  // Sd() may be used only after LoadSdBus has succeeded; the order around || sees to that.
  if (!LoadSdBus() || Sd().sd_bus_open_user(&bus) < 0) return {};
  std::string address;
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error error = SD_BUS_ERROR_NULL;
  const char* text = nullptr;
  // The chain stops at the first step that fails, and address then stays empty. With auto-start
  // off the bus does not launch the service just for this question: where nobody runs it, the call
  // fails and the program goes without.
  if (Sd().sd_bus_message_new_method_call(bus, &call, "org.a11y.Bus", "/org/a11y/bus",
                                          "org.a11y.Bus", "GetAddress") >= 0 &&
      Sd().sd_bus_message_set_auto_start(call, 0) >= 0 &&
      Sd().sd_bus_call(bus, call, kAskTimeoutUsec, &error, &reply) >= 0 &&
      Sd().sd_bus_message_read(reply, "s", &text) >= 0 && text)
    address = text;
  // text points into reply, so it had to be copied before the reply is released. The unrefs accept
  // null, which is what the messages are when the chain broke early.
  Sd().sd_bus_error_free(&error);
  Sd().sd_bus_message_unref(reply);
  Sd().sd_bus_message_unref(call);
  Sd().sd_bus_flush_close_unref(bus);
  return address;
}

// The bus's callbacks. An object's id travels as the "found" pointer, one more than the id.
struct AtspiBridge::Interfaces {
  // Adding one keeps id 0, the application, from becoming a null pointer: 0 travels as 1 and 7 as
  // 8, and IdOf takes the one off again. The result is a number in a pointer's clothes and must
  // not be dereferenced.
  static void* Found(std::uint32_t id) { return reinterpret_cast<void*>(std::uintptr_t{id} + 1); }
  static std::uint32_t IdOf(void* found) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(found) - 1);
  }
  // Needs a connected bridge. Find has checked that by the time sd-bus runs a handler of an
  // object.
  static AccessibleTree& Tree() { return *bridge->tree_; }

  // sd-bus asks this for a path under the prefix and an interface registered there; 0 makes it
  // answer as if the object did not have the interface. The application has Application but not
  // Component, the other objects the reverse, and Action goes only to an object that has an
  // action. GetInterfaces lists the same choice, so the two have to change together.
  static int Find(sd_bus*, const char* path, const char* interface, void*, void** found,
                  sd_bus_error*) {
    std::uint32_t id = 0;
    if (!bridge || !IdOfPath(path, id) || !Tree().Exists(id)) return 0;
    const bool application = id == AccessibleTree::kApplication;
    if (std::strcmp(interface, kApplicationInterface) == 0 && !application) return 0;
    if (std::strcmp(interface, kComponent) == 0 && application) return 0;
    if (std::strcmp(interface, kAction) == 0 && Tree().Info(id).action.empty()) return 0;
    *found = Found(id);
    return 1;
  }

  // Writes an object as the struct AT-SPI uses for references: the owner's bus name and the path.
  // kNone still gives a well-formed struct, with the null path. A failure may leave the struct
  // open, so callers drop the message then instead of sending it.
  static int AppendReference(sd_bus_message* m, std::uint32_t id) {
    int r = Sd().sd_bus_message_open_container(m, 'r', "so");
    if (r < 0) return r;
    if (id == AccessibleTree::kNone)
      r = Sd().sd_bus_message_append(m, "so", "", kNullPath);
    else
      r = Sd().sd_bus_message_append(m, "so", bridge->uniqueName_.c_str(), PathOf(id).c_str());
    if (r < 0) return r;
    return Sd().sd_bus_message_close_container(m);
  }

  // Runs a handler, turning anything it throws into an error reply.
  template <class F>
  static int Guarded(sd_bus_error* error, F&& f) {
    // sd-bus is a C library, and an exception must not travel through its frames. sd_bus_error_set
    // returns a negative errno, and with the error filled in sd-bus answers the caller with that
    // text.
    try {
      return f();
    } catch (const std::exception& e) {
      return Sd().sd_bus_error_set(error, SD_BUS_ERROR_FAILED, e.what());
    }
  }

  // Accessible: properties.
  static int GetName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                     void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      // The info is a temporary that lives to the end of the whole expression, and append copies
      // the string into the message, so the pointer holds long enough.
      return Sd().sd_bus_message_append(reply, "s", Tree().Info(IdOf(found)).name.c_str());
    });
  }
  static int GetDescription(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                            void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      return Sd().sd_bus_message_append(reply, "s", Tree().Info(IdOf(found)).description.c_str());
    });
  }
  static int GetParent(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                       void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      const std::uint32_t id = IdOf(found);
      if (id != AccessibleTree::kApplication) return AppendReference(reply, Tree().Parent(id));
      int r = Sd().sd_bus_message_open_container(reply, 'r', "so");
      if (r < 0) return r;
      // The application's parent lies outside the tree: it is the desktop object the registry
      // names in its answer to Embed. Until EmbedDone has stored that, the path is empty and the
      // null reference goes out.
      r = bridge->desktopPath_.empty()
              ? Sd().sd_bus_message_append(reply, "so", "", kNullPath)
              : Sd().sd_bus_message_append(reply, "so", bridge->desktopName_.c_str(),
                                           bridge->desktopPath_.c_str());
      return r < 0 ? r : Sd().sd_bus_message_close_container(reply);
    });
  }
  static int GetChildCount(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                           void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      // Counts the same known list that GetChildAtIndex reads, so a walk from 0 to ChildCount - 1
      // finds an object at each index as long as no collection changes the list in between.
      return Sd().sd_bus_message_append(reply, "i",
                                        static_cast<int>(Tree().KnownChildren(IdOf(found)).size()));
    });
  }
  static int GetEmpty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                      sd_bus_error*) {
    return Sd().sd_bus_message_append(reply, "s", "");
  }

  // Accessible: methods.
  static int GetChildAtIndex(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      int index = 0;
      int r = Sd().sd_bus_message_read(m, "i", &index);
      if (r < 0) return r;
      // The reference is into the tree's own list and is held only to the end of this handler, as
      // a later collection may replace the children.
      const std::vector<std::uint32_t>& children = Tree().KnownChildren(IdOf(found));
      if (index < 0 || index >= static_cast<int>(children.size()))
        return Sd().sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "No child at that index");
      // The handlers that build a reply by hand share this pattern: a step runs only while r is
      // not negative, and the unref at the end gives up our reference whether or not the message
      // went out. A negative r returned makes sd-bus answer with an error.
      sd_bus_message* reply = nullptr;
      r = Sd().sd_bus_message_new_method_return(m, &reply);
      if (r >= 0) r = AppendReference(reply, children[index]);
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }
  static int GetChildren(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      sd_bus_message* reply = nullptr;
      int r = Sd().sd_bus_message_new_method_return(m, &reply);
      if (r >= 0) r = Sd().sd_bus_message_open_container(reply, 'a', "(so)");
      // The whole list is wanted at once, so it is made afresh by Children, once, instead of being
      // taken from the known one. An object without children gives an empty array, which is a
      // proper reply as well.
      if (r >= 0)
        for (std::uint32_t child : Tree().Children(IdOf(found)))
          if ((r = AppendReference(reply, child)) < 0) break;
      if (r >= 0) r = Sd().sd_bus_message_close_container(reply);
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }
  static int GetIndexInParent(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      return Sd().sd_bus_reply_method_return(m, "i", Tree().IndexInParent(IdOf(found)));
    });
  }
  static int GetRelationSet(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      constexpr std::uint32_t kLabelledBy = 2;
      const std::uint32_t id = IdOf(found);
      const TAccessibleInfo info = Tree().Info(id);
      sd_bus_message* reply = nullptr;
      int r = Sd().sd_bus_message_new_method_return(m, &reply);
      if (r >= 0) r = Sd().sd_bus_message_open_container(reply, 'a', "(ua(so))");
      // At most one relation is told, the label that names the control; without one the array
      // stays empty.
      if (r >= 0 && info.labelledBy) {
        r = Sd().sd_bus_message_open_container(reply, 'r', "ua(so)");
        if (r >= 0) r = Sd().sd_bus_message_append(reply, "u", kLabelledBy);
        if (r >= 0) r = Sd().sd_bus_message_open_container(reply, 'a', "(so)");
        // IdOf gives the label an id if it was not handed out before, so that the reference names
        // an object Find will know when it is asked about.
        if (r >= 0) r = AppendReference(reply, Tree().IdOf(info.labelledBy));
        // Containers close in the reverse order of opening: the targets, the relation's struct,
        // and after the if the outer array, which is open in either case.
        if (r >= 0) r = Sd().sd_bus_message_close_container(reply);
        if (r >= 0) r = Sd().sd_bus_message_close_container(reply);
      }
      if (r >= 0) r = Sd().sd_bus_message_close_container(reply);
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }
  static int GetRole(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      // The enum's number goes on the bus unchanged, so the values of TAccessibleRole have to be
      // AT-SPI's role numbers; reordering them would change what readers are told.
      return Sd().sd_bus_reply_method_return(
          m, "u", static_cast<std::uint32_t>(Tree().Info(IdOf(found)).role));
    });
  }
  static int GetRoleName(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      return Sd().sd_bus_reply_method_return(m, "s", RoleName(Tree().Info(IdOf(found)).role));
    });
  }
  static int GetState(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      const std::uint64_t states = Tree().Info(IdOf(found)).states;
      sd_bus_message* reply = nullptr;
      int r = Sd().sd_bus_message_new_method_return(m, &reply);
      // AT-SPI takes the state set as an array of two 32-bit words, the low one first. The 2 is
      // the array's length: state 3 is bit 3 of the first word, state 33 bit 1 of the second.
      if (r >= 0)
        r = Sd().sd_bus_message_append(reply, "au", 2, static_cast<std::uint32_t>(states),
                                       static_cast<std::uint32_t>(states >> 32));
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }
  static int GetAttributes(sd_bus_message* m, void*, sd_bus_error*) {
    // The 0 is the number of entries that follow, so this is an empty dictionary.
    return Sd().sd_bus_reply_method_return(m, "a{ss}", 0);
  }
  static int GetApplication(sd_bus_message* m, void*, sd_bus_error*) {
    sd_bus_message* reply = nullptr;
    int r = Sd().sd_bus_message_new_method_return(m, &reply);
    if (r >= 0) r = AppendReference(reply, AccessibleTree::kApplication);
    if (r >= 0) r = Sd().sd_bus_message_send(reply);
    Sd().sd_bus_message_unref(reply);
    return r;
  }
  static int GetInterfaces(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      const std::uint32_t id = IdOf(found);
      std::vector<const char*> names = {kAccessible};
      if (id == AccessibleTree::kApplication)
        names.push_back(kApplicationInterface);
      else
        names.push_back(kComponent);
      if (!Tree().Info(id).action.empty()) names.push_back(kAction);
      // The text interfaces are registered by AddTextInterfaces but have to be listed here to be
      // found. ControlOf gives nullptr for the application, and the cast of a null pointer is
      // null, so it gets neither.
      if (dynamic_cast<const TCustomEdit*>(Tree().ControlOf(id))) {
        names.push_back(kTextInterface);
        names.push_back(kEditableTextInterface);
      }
      sd_bus_message* reply = nullptr;
      int r = Sd().sd_bus_message_new_method_return(m, &reply);
      if (r >= 0) r = Sd().sd_bus_message_open_container(reply, 'a', "s");
      for (const char* name : names)
        if (r >= 0) r = Sd().sd_bus_message_append(reply, "s", name);
      if (r >= 0) r = Sd().sd_bus_message_close_container(reply);
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }

  // Application.
  static int GetToolkitName(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                            void*, sd_bus_error*) {
    return Sd().sd_bus_message_append(reply, "s", "comandos");
  }
  static int GetVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                        void*, sd_bus_error*) {
    return Sd().sd_bus_message_append(reply, "s", "1.0");
  }
  static int GetAtspiVersion(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                             void*, sd_bus_error*) {
    return Sd().sd_bus_message_append(reply, "s", "2.1");
  }
  static int GetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                   sd_bus_error*) {
    return Sd().sd_bus_message_append(reply, "i", bridge->applicationId_);
  }
  static int SetId(sd_bus*, const char*, const char*, const char*, sd_bus_message* value, void*,
                   sd_bus_error*) {
    // Read straight into the bridge's field: the number is the other side's to choose, and GetId
    // hands it back as it came.
    return Sd().sd_bus_message_read(value, "i", &bridge->applicationId_);
  }
  static int GetLocale(sd_bus_message* m, void*, sd_bus_error*) {
    // With nullptr setlocale only asks for the current locale and changes nothing.
    const char* locale = std::setlocale(LC_MESSAGES, nullptr);
    return Sd().sd_bus_reply_method_return(m, "s", locale ? locale : "");
  }
  static int GetApplicationBusAddress(sd_bus_message* m, void*, sd_bus_error* error) {
    // No connection of our own beside the bus: everything goes through the bus.
    return Sd().sd_bus_error_set(error, SD_BUS_ERROR_NOT_SUPPORTED, "Only through the bus");
  }

  // Action: one action, the info's.
  static int GetNActions(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                         void*, sd_bus_error*) {
    // Find shows this interface only for an object that has an action, so the count is known
    // without a look at the tree.
    return Sd().sd_bus_message_append(reply, "i", 1);
  }
  // As an object has one action at most, 0 is the only index accepted; 1 or -1 gets an error
  // reply. On a negative result the caller has nothing more to do than return it.
  static int ReadActionIndex(sd_bus_message* m, sd_bus_error* error) {
    int index = -1;
    const int r = Sd().sd_bus_message_read(m, "i", &index);
    if (r < 0) return r;
    if (index != 0)
      return Sd().sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "No such action");
    return 0;
  }
  // One handler for several methods: the template argument picks the member of TAccessibleInfo to
  // send, and each instance is a plain function that fits the vtable.
  template <std::string TAccessibleInfo::*Field>
  static int ActionText(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      const int r = ReadActionIndex(m, error);
      if (r < 0) return r;
      return Sd().sd_bus_reply_method_return(m, "s", (Tree().Info(IdOf(found)).*Field).c_str());
    });
  }
  static int GetActions(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      const TAccessibleInfo info = Tree().Info(IdOf(found));
      return Sd().sd_bus_reply_method_return(m, "a(sss)", 1, info.action.c_str(),
                                             info.description.c_str(), info.keyBinding.c_str());
    });
  }
  static int DoAction(sd_bus_message* m, void* found, sd_bus_error* error) {
    const int r = ReadActionIndex(m, error);
    if (r < 0) return r;
    // The answer goes first: what the action runs may wait for the user (a message box).
    const std::uint32_t id = IdOf(found);
    // Carries the id and not the control, since the control may have gone or the bridge may have
    // stopped by the time this runs. The first case is left to the tree's DoAction, the second is
    // why bridge is looked at again.
    bridge->app_.Post([id] {
      if (!bridge) return;
      bridge->tree_->DoAction(id);
    });
    // Says that the action was queued; whether it can run is not known yet.
    return Sd().sd_bus_reply_method_return(m, "b", 1);
  }

  // Component.
  static gfx::Rect Extents(std::uint32_t id, std::uint32_t coordType) {
    TControl* c = Tree().ControlOf(id);
    return c ? ToCoordinates(*c, Tree().ClientRect(id), coordType) : gfx::Rect{};
  }
  static int GetExtents(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      std::uint32_t coordType = 0;
      const int r = Sd().sd_bus_message_read(m, "u", &coordType);
      if (r < 0) return r;
      const gfx::Rect e = Extents(IdOf(found), coordType);
      return Sd().sd_bus_reply_method_return(m, "(iiii)", e.left, e.top, e.Width(), e.Height());
    });
  }
  static int GetPosition(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      std::uint32_t coordType = 0;
      const int r = Sd().sd_bus_message_read(m, "u", &coordType);
      if (r < 0) return r;
      const gfx::Rect e = Extents(IdOf(found), coordType);
      return Sd().sd_bus_reply_method_return(m, "ii", e.left, e.top);
    });
  }
  static int GetSize(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      // ToCoordinates only shifts the rectangle, so the size is the same in any coordinates; 0,
      // the screen's, serves as well as another.
      const gfx::Rect e = Extents(IdOf(found), 0);
      return Sd().sd_bus_reply_method_return(m, "ii", e.Width(), e.Height());
    });
  }
  static int Contains(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      int x = 0, y = 0;
      std::uint32_t coordType = 0;
      const int r = Sd().sd_bus_message_read(m, "iiu", &x, &y, &coordType);
      if (r < 0) return r;
      return Sd().sd_bus_reply_method_return(
          m, "b", Extents(IdOf(found), coordType).Contains({x, y}) ? 1 : 0);
    });
  }
  static int GetAccessibleAtPoint(sd_bus_message* m, void* found, sd_bus_error* error) {
    return Guarded(error, [&] {
      int x = 0, y = 0;
      std::uint32_t coordType = 0;
      int r = Sd().sd_bus_message_read(m, "iiu", &x, &y, &coordType);
      if (r < 0) return r;
      // Looks one level down only; a reader that wants the innermost object asks the one it got in
      // turn. If two children both cover the point, the later in the list overwrites the earlier,
      // and if none does, kNone goes out as the null reference.
      std::uint32_t hit = AccessibleTree::kNone;
      for (std::uint32_t child : Tree().Children(IdOf(found)))
        if (Extents(child, coordType).Contains({x, y})) hit = child;  // the last is on top
      sd_bus_message* reply = nullptr;
      r = Sd().sd_bus_message_new_method_return(m, &reply);
      if (r >= 0) r = AppendReference(reply, hit);
      if (r >= 0) r = Sd().sd_bus_message_send(reply);
      Sd().sd_bus_message_unref(reply);
      return r;
    });
  }
  static int GetLayer(sd_bus_message* m, void* found, sd_bus_error*) {
    constexpr std::uint32_t kLayerWidget = 3, kLayerWindow = 7;
    // A control without a parent is a window and answers with the window layer. An item is judged
    // by its control, and the application, which has none, answers as a widget.
    TControl* c = Tree().ControlOf(IdOf(found));
    return Sd().sd_bus_reply_method_return(m, "u", c && !c->Parent() ? kLayerWindow : kLayerWidget);
  }
  static int GetMDIZOrder(sd_bus_message* m, void*, sd_bus_error*) {
    return Sd().sd_bus_reply_method_return(m, "n", std::int16_t{-1});
  }
  static int GetAlpha(sd_bus_message* m, void*, sd_bus_error*) {
    return Sd().sd_bus_reply_method_return(m, "d", 1.0);
  }
  static int GrabFocus(sd_bus_message* m, void* found, sd_bus_error*) {
    // The cast gives null for the application, for an object that went and for a control that is
    // not a TWinControl, and these answer false. For an item the focus goes to the control that
    // draws it.
    auto* c = dynamic_cast<TWinControl*>(Tree().ControlOf(IdOf(found)));
    bool done = false;
    try {
      // Runs at once, unlike DoAction, because the answer has to tell whether it worked. A control
      // that is not a tab stop is refused even if it could take the focus.
      if (c && c->CanFocus() && c->TabStop()) {
        c->SetFocus();
        done = true;
      }
    } catch (const std::exception&) {
      // It could not take the focus after all: the answer says so.
    }
    return Sd().sd_bus_reply_method_return(m, "b", done ? 1 : 0);
  }

  static int EmbedDone(sd_bus_message* m, void*, sd_bus_error*) {
    // Runs from within Pump when the registry's answer arrives. After a refusal the desktop's name
    // and path stay as they are, and GetParent goes on giving the null reference for the
    // application.
    if (!bridge || Sd().sd_bus_message_is_method_error(m, nullptr)) return 0;
    const char* name = nullptr;
    const char* path = nullptr;
    if (Sd().sd_bus_message_read(m, "(so)", &name, &path) >= 0 && name && path) {
      // name and path point into the message, which sd-bus releases after this callback, so they
      // are copied.
      bridge->desktopName_ = name;
      bridge->desktopPath_ = path;
    }
    return 0;
  }

  // The bulk query of the objects: nothing is kept for it, so screen readers ask one by one.
  static int GetItems(sd_bus_message* m, void*, sd_bus_error*) {
    return Sd().sd_bus_reply_method_return(m, "a((so)(so)(so)iiassusau)", 0);
  }

  // Made at their first use, once the library is loaded (VtableStart).
  static const sd_bus_vtable* CacheVtable();
  static const sd_bus_vtable* AccessibleVtable();
  static const sd_bus_vtable* ApplicationVtable();
  static const sd_bus_vtable* ActionVtable();
  static const sd_bus_vtable* ComponentVtable();
};

const sd_bus_vtable* AtspiBridge::Interfaces::CacheVtable() {
  // Static because sd-bus keeps using the table for as long as its slot lives, without taking a
  // copy.
  static const sd_bus_vtable vtable[] = {
      VtableStart(), SD_BUS_METHOD("GetItems", "", "a((so)(so)(so)iiassusau)", GetItems, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

const sd_bus_vtable* AtspiBridge::Interfaces::AccessibleVtable() {
  // The first 0 of a property is an offset that sd-bus adds to the found pointer. It has to stay
  // 0, since that pointer carries an id: an offset of 4 would turn id 3, travelling as 4, into 8
  // and so into id 7.
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_PROPERTY("Name", "s", GetName, 0, 0),
      SD_BUS_PROPERTY("Description", "s", GetDescription, 0, 0),
      SD_BUS_PROPERTY("Parent", "(so)", GetParent, 0, 0),
      SD_BUS_PROPERTY("ChildCount", "i", GetChildCount, 0, 0),
      SD_BUS_PROPERTY("Locale", "s", GetEmpty, 0, 0),
      SD_BUS_PROPERTY("AccessibleId", "s", GetEmpty, 0, 0),
      SD_BUS_PROPERTY("HelpText", "s", GetEmpty, 0, 0),
      SD_BUS_METHOD("GetChildAtIndex", "i", "(so)", GetChildAtIndex, 0),
      SD_BUS_METHOD("GetChildren", "", "a(so)", GetChildren, 0),
      SD_BUS_METHOD("GetIndexInParent", "", "i", GetIndexInParent, 0),
      SD_BUS_METHOD("GetRelationSet", "", "a(ua(so))", GetRelationSet, 0),
      SD_BUS_METHOD("GetRole", "", "u", GetRole, 0),
      SD_BUS_METHOD("GetRoleName", "", "s", GetRoleName, 0),
      SD_BUS_METHOD("GetLocalizedRoleName", "", "s", GetRoleName, 0),
      SD_BUS_METHOD("GetState", "", "au", GetState, 0),
      SD_BUS_METHOD("GetAttributes", "", "a{ss}", GetAttributes, 0),
      SD_BUS_METHOD("GetApplication", "", "(so)", GetApplication, 0),
      SD_BUS_METHOD("GetInterfaces", "", "as", GetInterfaces, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

const sd_bus_vtable* AtspiBridge::Interfaces::ApplicationVtable() {
  // The constant flag tells clients that a value will not change while the object exists, so that
  // they may keep it. Id goes without it, as SetId can write it.
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_PROPERTY("ToolkitName", "s", GetToolkitName, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("Version", "s", GetVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_PROPERTY("AtspiVersion", "s", GetAtspiVersion, 0, SD_BUS_VTABLE_PROPERTY_CONST),
      SD_BUS_WRITABLE_PROPERTY("Id", "i", GetId, SetId, 0, 0),
      SD_BUS_METHOD("GetLocale", "u", "s", GetLocale, 0),
      SD_BUS_METHOD("GetApplicationBusAddress", "", "s", GetApplicationBusAddress, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

const sd_bus_vtable* AtspiBridge::Interfaces::ActionVtable() {
  // GetName and GetLocalizedName give the same text, as the info holds a single one for the
  // action.
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_PROPERTY("NActions", "i", GetNActions, 0, 0),
      SD_BUS_METHOD("GetDescription", "i", "s", ActionText<&TAccessibleInfo::description>, 0),
      SD_BUS_METHOD("GetName", "i", "s", ActionText<&TAccessibleInfo::action>, 0),
      SD_BUS_METHOD("GetLocalizedName", "i", "s", ActionText<&TAccessibleInfo::action>, 0),
      SD_BUS_METHOD("GetKeyBinding", "i", "s", ActionText<&TAccessibleInfo::keyBinding>, 0),
      SD_BUS_METHOD("GetActions", "", "a(sss)", GetActions, 0),
      SD_BUS_METHOD("DoAction", "i", "b", DoAction, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

const sd_bus_vtable* AtspiBridge::Interfaces::ComponentVtable() {
  // The signatures have to match what the handlers read and append. sd-bus turns away a call with
  // other arguments before the handler runs, so Contains can count on two numbers and a coordinate
  // type.
  static const sd_bus_vtable vtable[] = {
      VtableStart(),
      SD_BUS_METHOD("Contains", "iiu", "b", Contains, 0),
      SD_BUS_METHOD("GetAccessibleAtPoint", "iiu", "(so)", GetAccessibleAtPoint, 0),
      SD_BUS_METHOD("GetExtents", "u", "(iiii)", GetExtents, 0),
      SD_BUS_METHOD("GetPosition", "u", "ii", GetPosition, 0),
      SD_BUS_METHOD("GetSize", "", "ii", GetSize, 0),
      SD_BUS_METHOD("GetLayer", "", "u", GetLayer, 0),
      SD_BUS_METHOD("GetMDIZOrder", "", "n", GetMDIZOrder, 0),
      SD_BUS_METHOD("GrabFocus", "", "b", GrabFocus, 0),
      SD_BUS_METHOD("GetAlpha", "", "d", GetAlpha, 0),
      SD_BUS_VTABLE_END};
  return vtable;
}

AtspiBridge::AtspiBridge(TApplication& app) : app_(app) {
  // The first idle pass comes before the first frame is painted: the bus is looked for in the
  // message after it, so that start-up does not wait for it.
  startHandler_ = app_.AddIdleHandler([this] {
    // Takes itself off the idle handlers, so that the search is posted once and not at each idle
    // pass.
    startHandler_.Reset();
    app_.Post([this] { Start(); });
  });
}

AtspiBridge::~AtspiBridge() {
  Stop();
}

void AtspiBridge::Start() {
  if (bridge) return;  // one program, one application on the bus
  const std::string address = FindAccessibilityBus(app_.Backend());
  // Connect can fail halfway, with the connection, the tree or some of the slots already made.
  // Stop takes down whatever there is, and the program runs on without accessibility.
  if (address.empty() || !Connect(address)) Stop();
}

bool AtspiBridge::Connect(const std::string& address) {
  // The address may have come from the environment or the backend, in which case nothing has
  // loaded sd-bus yet.
  if (!LoadSdBus() || Sd().sd_bus_new(&bus_) < 0) return false;
  const char* unique = nullptr;
  // The address and the role of a bus client can be set only before the start. As a client the
  // connection introduces itself to the bus and is given its unique name, which asking for it
  // waits for; each reference we send carries that name.
  if (Sd().sd_bus_set_address(bus_, address.c_str()) < 0 ||
      Sd().sd_bus_set_bus_client(bus_, 1) < 0 || Sd().sd_bus_start(bus_) < 0 ||
      Sd().sd_bus_get_unique_name(bus_, &unique) < 0 || !unique)
    return false;
  uniqueName_ = unique;
  // The callbacks reach the tree through this pointer, so both are in place before the first
  // interface is registered.
  bridge = this;
  tree_ = std::make_unique<AccessibleTree>(app_);
  const std::pair<const char*, const sd_bus_vtable*> interfaces[] = {
      {kAccessible, Interfaces::AccessibleVtable()},
      {kApplicationInterface, Interfaces::ApplicationVtable()},
      {kAction, Interfaces::ActionVtable()},
      {kComponent, Interfaces::ComponentVtable()}};
  for (const auto& [name, vtable] : interfaces) {
    sd_bus_slot* slot = nullptr;
    // A fallback vtable answers for the prefix and the paths below it, so objects can come and go
    // without being registered one by one. Find decides at each call whether the path names one.
    if (Sd().sd_bus_add_fallback_vtable(bus_, &slot, kPathPrefix, name, vtable, Interfaces::Find,
                                        nullptr) < 0)
      return false;
    // The slot stands for the registration, which lasts until Stop releases it.
    slots_.push_back(slot);
  }
  if (!AddTextInterfaces(bus_, *tree_, slots_)) return false;
  sd_bus_slot* cache = nullptr;
  // A single object at a fixed path, without Find: its handler gets a null pointer where the
  // others get an id, so it must not call IdOf.
  if (Sd().sd_bus_add_object_vtable(bus_, &cache, "/org/a11y/atspi/cache", "org.a11y.atspi.Cache",
                                    Interfaces::CacheVtable(), nullptr) < 0)
    return false;
  slots_.push_back(cache);
  sd_bus_slot* embed = nullptr;
  // Asked last, when the objects can already be called, because the registry may turn to them as
  // soon as it hears of the application. Nothing waits here: the answer comes to EmbedDone in a
  // later round of Pump.
  if (Sd().sd_bus_call_method_async(bus_, &embed, "org.a11y.atspi.Registry", kRootPath,
                                    "org.a11y.atspi.Socket", "Embed", Interfaces::EmbedDone,
                                    nullptr, "(so)", uniqueName_.c_str(), kRootPath) < 0)
    return false;
  slots_.push_back(embed);
  pumpHandler_ = app_.AddIdleHandler([this] { Pump(); });
  // Pump also hands the bus's descriptor to the backend. Without this first call a message from
  // the bus would not wake the program until something else had led to an idle pass.
  Pump();
  return true;
}

// Undoes Connect from whatever stage it reached and may be called again, as what it released is
// null or empty afterwards. The order matters: pumping ends first, the backend lets go of the
// descriptor before it is closed, and the slots go before the tree that their callbacks use. The
// connection goes last, sending what is still queued.
void AtspiBridge::Stop() {
  pumpHandler_.Reset();
  if (bus_) app_.Backend().SetWaitDescriptor(-1, 0);
  for (sd_bus_slot* slot : slots_) Sd().sd_bus_slot_unref(slot);
  slots_.clear();
  tree_.reset();
  if (bus_) Sd().sd_bus_flush_close_unref(bus_);
  bus_ = nullptr;
  // A second bridge, which never connected, must not clear the pointer of the one that did.
  if (bridge == this) bridge = nullptr;
}

void AtspiBridge::TellChanges() {
  // A member that is emptied, not a local, so that the vector's memory serves the next pass too.
  events_.clear();
  tree_->CollectEvents(events_);
  for (const TreeEvent& e : events_) Emit(e);
}

void AtspiBridge::Pump() {
  // What changed is told before calls are answered, so that the answers and the events agree;
  // what the calls changed (an edit) is told after them.
  TellChanges();
  for (;;) {
    // One call handles one step at most: a positive result asks for another round, 0 says that
    // nothing is left, and a negative one that the connection failed.
    const int r = Sd().sd_bus_process(bus_, nullptr);
    if (r < 0) {
      // The bus went (the session ends, the launcher stopped): the program goes on without.
      Stop();
      // bus_ is null and the tree is gone by now, so nothing below may run.
      return;
    }
    // The loop has to run dry before the program waits: a message sd-bus has already read into its
    // queue would not wake the descriptor again.
    if (r == 0) break;
  }
  TellChanges();
  // Set anew at each pass because the answer changes: while messages are still to be written,
  // sd-bus asks to wait for room to write as well. If it cannot say, at least incoming data is
  // waited for.
  const int events = Sd().sd_bus_get_events(bus_);
  app_.Backend().SetWaitDescriptor(Sd().sd_bus_get_fd(bus_),
                                   static_cast<short>(events < 0 ? POLLIN : events));
}

void AtspiBridge::Emit(const TreeEvent& e) {
  // AT-SPI's events share one shape: the interface and member tell the kind, and the body holds a
  // detail, two numbers, a variant and a dictionary. This switch settles the names, the one below
  // the variant. The values set here are those of StateChanged, so a case changes only what
  // differs.
  const char* interface = "org.a11y.atspi.Event.Object";
  const char* member = "StateChanged";
  std::string detail = e.detail;
  switch (e.kind) {
    case TreeEvent::Kind::StateChanged:
      break;
    // Name and description share the member PropertyChange, and the detail tells which of them it
    // was.
    case TreeEvent::Kind::NameChanged:
      member = "PropertyChange";
      detail = "accessible-name";
      break;
    case TreeEvent::Kind::DescriptionChanged:
      member = "PropertyChange";
      detail = "accessible-description";
      break;
    case TreeEvent::Kind::ChildAdded:
    case TreeEvent::Kind::ChildRemoved:
      member = "ChildrenChanged";
      break;
    case TreeEvent::Kind::Focus:
      interface = "org.a11y.atspi.Event.Focus";
      member = "Focus";
      break;
    case TreeEvent::Kind::WindowActivated:
      interface = "org.a11y.atspi.Event.Window";
      member = "Activate";
      break;
    case TreeEvent::Kind::WindowDeactivated:
      interface = "org.a11y.atspi.Event.Window";
      member = "Deactivate";
      break;
    case TreeEvent::Kind::TextChanged:
      member = "TextChanged";
      break;
    case TreeEvent::Kind::TextCaretMoved:
      member = "TextCaretMoved";
      break;
    case TreeEvent::Kind::TextSelectionChanged:
      member = "TextSelectionChanged";
      break;
  }
  sd_bus_message* m = nullptr;
  int r = Sd().sd_bus_message_new_signal(bus_, &m, PathOf(e.node).c_str(), interface, member);
  // For text these are what was done, where and how much: "abc" put in at offset 4 goes out as
  // "insert", 4, 3, with the text itself in the variant.
  if (r >= 0) r = Sd().sd_bus_message_append(m, "sii", detail.c_str(), e.value, e.length);
  if (r >= 0) {
    switch (e.kind) {
      case TreeEvent::Kind::NameChanged:
      case TreeEvent::Kind::DescriptionChanged: {
        // The event does not carry the new text, so it is read from the tree as it stands now.
        const TAccessibleInfo info = tree_->Info(e.node);
        r = Sd().sd_bus_message_append(
            m, "v", "s",
            (e.kind == TreeEvent::Kind::NameChanged ? info.name : info.description).c_str());
        break;
      }
      case TreeEvent::Kind::ChildAdded:
      case TreeEvent::Kind::ChildRemoved:
        // The variant declares the struct's type and AppendReference writes the struct. It needs
        // only the id, so a child that has already gone can still be named.
        r = Sd().sd_bus_message_open_container(m, 'v', "(so)");
        if (r >= 0) r = Interfaces::AppendReference(m, e.child);
        if (r >= 0) r = Sd().sd_bus_message_close_container(m);
        break;
      case TreeEvent::Kind::WindowActivated:
      case TreeEvent::Kind::WindowDeactivated:
        r = Sd().sd_bus_message_append(m, "v", "s", tree_->Info(e.node).name.c_str());
        break;
      case TreeEvent::Kind::TextChanged:
        r = Sd().sd_bus_message_append(m, "v", "s", e.text.c_str());
        break;
      default:
        // The variant may not be left out, so kinds with nothing to put in it, such as the focus
        // or the caret, send the number 0.
        r = Sd().sd_bus_message_append(m, "v", "i", 0);
        break;
    }
  }
  // The dictionary that closes the body, with no entries.
  if (r >= 0) r = Sd().sd_bus_message_append(m, "a{sv}", 0);
  // A message that could not be built is dropped, and the events after it still go out. The result
  // of sending is not looked at: a broken connection shows in Pump, at the next sd_bus_process.
  if (r >= 0) Sd().sd_bus_send(bus_, m, nullptr);
  Sd().sd_bus_message_unref(m);
}

}  // namespace a11y
