#pragma once
// Description of a message box: its pictures, text, number of buttons and whether the
// scene behind it is dimmed. A plain value; the defaults give the standard look, so most
// callers set only `msg` and `btnNum`. MsgBox keeps its own copy.

#include <string>

struct MsgBoxObj {
    std::string bgPath = "MsgBox/MsgBoxBg.png";
    std::string oneBtnNormalPath = "MsgBox/Sure1.png";
    std::string oneBtnPressPath = "MsgBox/Sure2.png";
    std::string sureBtnNormalPath = "MsgBox/Sure1.png";
    std::string sureBtnPressPath = "MsgBox/Sure2.png";
    std::string cancelBtnNormalPath = "MsgBox/Cancel1.png";
    std::string cancelBtnPressPath = "MsgBox/Cancel2.png";
    std::string msg;
    int btnNum = 2;       // 1: the single button; 2: confirm and cancel; other: none
    int isMakeBlack = 1;  // non-zero: a MakeBlack layer dims the scene behind the box
};
