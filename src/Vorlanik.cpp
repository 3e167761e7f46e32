// The program: the application object, the main window, the message loop.
#include "FMain.h"
#include "vcl/Forms.h"

int main(int argc, char** argv) {
    vcl::TApplication application(argc, argv);
    vcl::Application->Initialize();
    vcl::Application->CreateForm(Main);
    vcl::Application->Run();
    return 0;
}
