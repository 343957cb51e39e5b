#pragma once

// What screen readers and other assistive technologies are told of the library's controls: a
// form is a window named by its title, a control can be given the role of a graphic, and a list
// keeps its own name apart from the item it shows. Installed once the window system is up.
void InstallControlAccessibility();
