#pragma once

// The numbers of the program's resources and commands, shared by the
// resource script and the code.
#define IDR_MAINFRAME 128
#define IDI_DOCUMENT 129
#define IDD_ABOUTBOX 100
#define IDS_APP_TITLE 57344
#define IDS_IDLE 57345

#define ID_FILE_NEW 57600
#define ID_FILE_OPEN 57601
#define ID_FILE_SAVE 57603
#define ID_EDIT_COPY 57634
#define ID_EDIT_CUT 57635
#define ID_EDIT_PASTE 57637
#define ID_EDIT_UNDO 57643
#define ID_APP_ABOUT 57664
#define ID_APP_EXIT 57665
#define ID_NEXT_PANE 57680
#define ID_PREV_PANE 57681
