// sd-bus, loaded at run time: the vtables the program hands it carry the library's own mark of
// their format, not one the program would have to make up.
#include "platform/a11y/SdBus.h"

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

TEST(SdBus, AVtablesFirstEntryCarriesTheLoadedLibrarysMarkOfItsFormat) {
  if (!a11y::LoadSdBus()) GTEST_SKIP() << "no libsystemd to load";
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(library, nullptr);
  const auto* mark = static_cast<const unsigned*>(dlsym(library, "sd_bus_object_vtable_format"));
  const sd_bus_vtable start = a11y::VtableStart();
  EXPECT_EQ(start.type, _SD_BUS_VTABLE_START);
  EXPECT_EQ(start.x.start.element_size, sizeof(sd_bus_vtable));
  EXPECT_EQ(start.x.start.vtable_format_reference, mark);
  EXPECT_GE(*start.x.start.vtable_format_reference, 242u);
  dlclose(library);
}

}  // namespace
