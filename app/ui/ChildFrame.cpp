#include "app/ui/ChildFrame.h"
