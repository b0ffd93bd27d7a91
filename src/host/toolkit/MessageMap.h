// Message maps in the manner of MFC: a static table per class, chained to the
// base class's table. Each entry carries a small typed thunk instead of MFC's
// union of member-function pointers, so a handler's signature is checked by the
// compiler.
#pragma once

#include "../winapi.h"

// Builds one static handler table per class and links it to the base class's table, so that a
// lookup can climb from the most derived class. A class body takes DECLARE_MESSAGE_MAP; its source
// file then writes BEGIN_MESSAGE_MAP, the ON_ entries and END_MESSAGE_MAP in that order, since
// BEGIN opens a function and an array that END closes. Each ON_ macro adds a captureless lambda
// that casts the target back to the class and calls the handler.
class CCmdTarget;

// Calls the handler; the result becomes the message result.
typedef LRESULT (*AFX_MSG_THUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

// The first three fields are the key. CWnd::OnWndMsg looks up ordinary messages with code 0 and id
// 0, so their entries hold zeros there; ON_COMMAND(5, F) gives {WM_COMMAND, 0, 5, thunk}.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;      // window message, WM_COMMAND for commands
    UINT nCode;         // notification code for WM_COMMAND
    UINT nID;           // control or command id for WM_COMMAND (0 otherwise)
    AFX_MSG_THUNK pfn;  // null ends the table
};

// The base is reached through a function, not a table pointer, so that no table depends on the
// initialisation order of source files.
struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // No length is stored: the entry with the null pfn is the only end mark.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Leaves the access at protected, so members declared after it need their own access label. The
// override requires a class derived from CCmdTarget.
#define DECLARE_MESSAGE_MAP()                                                                                          \
protected:                                                                                                             \
    static const AFX_MSGMAP* GetThisMessageMap();                                                                      \
    const AFX_MSGMAP* GetMessageMap() const override;

// The entries sit inside a member function, which lets their lambdas call protected and private
// handlers. ThisClass may stay unused because a map can be empty, as CWinApp's is.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                                         \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                                  \
    {                                                                                                                  \
        return GetThisMessageMap();                                                                                    \
    }                                                                                                                  \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                                    \
    {                                                                                                                  \
        using ThisClass [[maybe_unused]] = theClass;                                                                   \
        typedef baseClass TheBaseClass;                                                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Adds the end mark, so even an empty map has one entry. A base without a map of its own still
// works: CWinThread::GetThisMessageMap finds the one inherited from CCmdTarget.
#define END_MESSAGE_MAP()                                                                                              \
    {                                                                                                                  \
        0, 0, 0, nullptr                                                                                               \
    }                                                                                                                  \
    }                                                                                                                  \
    ;                                                                                                                  \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};                      \
    return &messageMap;                                                                                                \
    }

// OnPaint must validate the window, as CPaintDC does through BeginPaint, or ask for Default();
// otherwise the system keeps sending WM_PAINT.
#define ON_WM_PAINT()                                                                                                  \
    {WM_PAINT, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                                    \
         static_cast<ThisClass*>(p)->OnPaint();                                                                        \
         return 0;                                                                                                     \
     }},

// The handler's icon or cursor handle is itself the message result, hence the cast instead of a
// fixed 0.
#define ON_WM_QUERYDRAGICON()                                                                                          \
    {WM_QUERYDRAGICON, 0, 0, [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                                            \
         return reinterpret_cast<LRESULT>(static_cast<ThisClass*>(p)->OnQueryDragIcon());                              \
     }},

// CWnd::OnCommand takes the id from the low 16 bits of wParam and turns 0 away, so only ids from 1
// to 65535 can be reached that way.
#define ON_COMMAND(id, memberFxn)                                                                                      \
    {WM_COMMAND, 0, static_cast<UINT>(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                              \
         static_cast<ThisClass*>(p)->memberFxn();                                                                      \
         return 0;                                                                                                     \
     }},

// BN_CLICKED is 0, so the key equals that of ON_COMMAND for the same id; do not put both in one
// map.
#define ON_BN_CLICKED(id, memberFxn)                                                                                   \
    {WM_COMMAND, BN_CLICKED, static_cast<UINT>(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {                     \
         static_cast<ThisClass*>(p)->memberFxn();                                                                      \
         return 0;                                                                                                     \
     }},
