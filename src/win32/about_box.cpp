/*
 * Runs the About dialog modally: Show returns only after Procedure has ended the dialog.
 */
#include "win32/about_box.h"

#include "resource_ids.h"

namespace kopa {

void AboutBox::Show(HINSTANCE instance, HWND owner) {
    ::DialogBoxParamW(instance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, &AboutBox::Procedure, 0);
}

INT_PTR CALLBACK AboutBox::Procedure(HWND dialog, UINT message, WPARAM w, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return TRUE;  // the default button takes the focus
        case WM_COMMAND:
            // Esc and the caption's close button arrive as IDCANCEL, so both identifiers have to
            // end the dialog.
            if (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL) {
                ::EndDialog(dialog, LOWORD(w));
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace kopa
