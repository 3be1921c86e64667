// A rule file that reaches the operating system and the program above it.
#include "app/MainWindow1.h"

#include <unistd.h>
