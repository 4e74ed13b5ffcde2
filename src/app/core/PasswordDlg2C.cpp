#include "app/core/PasswordDlg2C.h"

std::atomic<PasswordDlg2C*> g_LoginDlg{nullptr};

PasswordDlg2C::PasswordDlg2C() = default;

PasswordDlg2C::~PasswordDlg2C() = default;

int PasswordDlg2C::Run()
{
    return 1;
}
