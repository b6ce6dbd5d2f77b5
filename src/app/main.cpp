#include "mainwindow/StartUp.h"

int main(int argc, char** argv) { return kvx::gui::RunProgram(argc, argv); }
