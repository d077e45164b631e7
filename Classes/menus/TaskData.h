#pragma once
// One row of the daily tasks list: its day number, title, the bones it awards and the
// description shown when the row is touched. A plain value, copied whole.

#include <string>

struct TaskData {
    int day = 1;
    int awardGold = 100;  // bones
    std::string title = "连续通关";
    std::string desc = "待定，please 稍等";
};
