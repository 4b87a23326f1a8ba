/* Drives the setup's and the uninstaller's windows as a user would (tests only): each step waits
 * (at most a minute) for what it needs in the visible windows titled CAPTION, then acts
 * (a title that starts with CAPTION: the setup adds each page's subcaption).
 *   expect:TEXT  wait until some control shows TEXT; prints every text of that window
 *   gone:TEXT    wait until no control shows TEXT
 *   set:TEXT     put TEXT into the first combo box or edit field
 *   click:LABEL  press the enabled button labelled LABEL (posted, as a click is: the program may
 *                open a message box in answer)
 * Usage: dialog-driver.exe CAPTION STEP... */
#include <stdio.h>
#include <string.h>
#include <wchar.h>
#include <windows.h>

enum { kTextMax = 8192 };

typedef struct {
    const wchar_t* caption;
    const wchar_t* text; /* looked for, or the label */
    HWND top; /* the window where it was found */
    HWND control; /* the control that has it */
    int wantButton; /* looking for an enabled button labelled exactly text */
    int wantField; /* looking for a combo box or an edit field */
} Search;

/* The setup's title carries each page's subcaption after the name. */
static int startsWith(const wchar_t* text, const wchar_t* start) { return wcsncmp(text, start, wcslen(start)) == 0; }

static int isButton(HWND control)
{
    wchar_t className[64];
    GetClassNameW(control, className, 64);
    return _wcsicmp(className, L"Button") == 0;
}

static int isField(HWND control)
{
    wchar_t className[64];
    GetClassNameW(control, className, 64);
    return _wcsicmp(className, L"ComboBox") == 0 || _wcsicmp(className, L"Edit") == 0;
}

static BOOL CALLBACK visitControl(HWND control, LPARAM param)
{
    Search* search = (Search*)param;
    if (!IsWindowVisible(control))
        return TRUE;
    if (search->wantField) {
        if (!isField(control))
            return TRUE;
        search->control = control;
        return FALSE;
    }
    wchar_t text[kTextMax];
    GetWindowTextW(control, text, kTextMax);
    int found = search->wantButton ? (isButton(control) && IsWindowEnabled(control) && wcscmp(text, search->text) == 0)
                                   : wcsstr(text, search->text) != NULL;
    if (!found)
        return TRUE;
    search->control = control;
    return FALSE;
}

static BOOL CALLBACK visitTop(HWND top, LPARAM param)
{
    Search* search = (Search*)param;
    wchar_t caption[256];
    if (!IsWindowVisible(top) || !GetWindowTextW(top, caption, 256) || !startsWith(caption, search->caption))
        return TRUE;
    EnumChildWindows(top, visitControl, param);
    if (!search->control)
        return TRUE;
    search->top = top;
    return FALSE;
}

static HWND findControl(Search* search)
{
    search->top = search->control = NULL;
    EnumWindows(visitTop, (LPARAM)search);
    return search->control;
}

static BOOL CALLBACK printControl(HWND control, LPARAM param)
{
    (void)param;
    wchar_t text[kTextMax];
    if (IsWindowVisible(control) && GetWindowTextW(control, text, kTextMax) && !isField(control))
        printf(" | %ls", text);
    return TRUE;
}

/* What a step that timed out had in front of it. */
static BOOL CALLBACK printTop(HWND top, LPARAM param)
{
    wchar_t caption[256];
    if (!IsWindowVisible(top) || !GetWindowTextW(top, caption, 256))
        return TRUE;
    printf("window \"%ls\"", caption);
    if (startsWith(caption, (const wchar_t*)param))
        EnumChildWindows(top, printControl, 0);
    printf("\n");
    return TRUE;
}

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: dialog-driver.exe CAPTION STEP...\n");
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        const wchar_t* step = argv[i];
        const wchar_t* colon = wcschr(step, L':');
        if (!colon) {
            fprintf(stderr, "dialog-driver: bad step %ls\n", step);
            return 2;
        }
        Search search = {argv[1], colon + 1, NULL, NULL, 0, 0};
        int gone = wcsncmp(step, L"gone:", 5) == 0;
        search.wantButton = wcsncmp(step, L"click:", 6) == 0;
        search.wantField = wcsncmp(step, L"set:", 4) == 0;
        int waited = 0;
        while ((findControl(&search) != NULL) == gone) {
            if (++waited > 600) {
                fprintf(stderr, "dialog-driver: timed out at step %ls\n", step);
                EnumWindows(printTop, (LPARAM)argv[1]);
                return 1;
            }
            Sleep(100);
        }
        if (search.wantButton) {
            PostMessageW(GetParent(search.control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(search.control), BN_CLICKED),
                         (LPARAM)search.control);
        } else if (search.wantField) {
            SendMessageW(search.control, WM_SETTEXT, 0, (LPARAM)search.text);
        } else if (!gone) {
            printf("seen:");
            EnumChildWindows(search.top, printControl, 0);
            printf("\n");
            fflush(stdout);
        }
    }
    return 0;
}
