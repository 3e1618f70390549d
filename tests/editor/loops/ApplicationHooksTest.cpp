// Hooks the main window leaves on the application: they go with the window. An exception that
// reaches the application after the main window was freed is shown the application's own way.
#include <gtest/gtest.h>

#include "editor/ErrorForm.h"
#include "tests/editor/window/MainWindowSupport.h"

namespace {

class ApplicationHooks : public MainWindow {};

TEST_F(ApplicationHooks, AnExceptionAfterTheMainWindowWentDoesNotReachIt) {
  StartWith({});
  ShowWindow();
  ASSERT_TRUE(static_cast<bool>(Application->OnException));
  delete form;
  form = nullptr;
  Exception E("after the window");
  Application->HandleException(Application, &E);
  Pump();
  EXPECT_EQ(fError, nullptr) << "no problem dialog for a window that went";
}

}  // namespace
