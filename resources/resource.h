// Resource ids, shared by the resource script and the code.
#pragma once

// Icons
#define IDI_TRANSLATOR 1  // 16x16, both translators
#define IDI_PLUGIN 2      // 32x32, the plug-in

// Dialogs
#define IDD_SETTINGS 3

// Settings dialog controls (the check boxes are the option table's control ids)
#define IDC_ACTIVE 101
#define IDC_COMBINE_MULTI_LINES 102
#define IDC_IGNORE_CHARSET 103
#define IDC_TRANSLATE_HEADERS 104
#define IDC_ABOUT 105
#define IDC_COPY_TO_SUBJECT 106
#define IDC_COPY_PLAIN_TO_SUBJECT 107
#define IDC_TRANSLATE_UTF8 108
#define IDC_TRANSLATE_RAW_HEADERS 109
#define IDC_REPAIR_CHARSET_LABELS 110
#define IDC_TRANSLATE_LATIN 111
#define IDC_TRANSLATE_BODY 112
#define IDC_LABEL_OUTGOING_TEXT 113
#define IDC_TODAYS_MAIL 114  // the group around 108-113
#define IDC_HELP_BUTTON 9
