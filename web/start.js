// Appended to the program's script, after it defines createProgram: the page's shell runs it.
startProgram();
