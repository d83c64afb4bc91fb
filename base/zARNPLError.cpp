// The message table of the error numbers and the boxes that show them.

#include "base/zARNPLError.h"

#include <string>

#include "platform/Format.h"
#include "platform/UserInterface.h"

namespace zarn {
namespace {

// One text per number; kept byte for byte, misspellings included, because scripts and the
// Message Window show them and get_error_str returns them.
constexpr const char* kErrorTexts[] = {
  "No Error",  // 0
  "Memory Error",  // 1
  "Exception occurred",  // 2
  "Expected ')'",  // 3
  "Invalid Expression",  // 4
  "Undeclared Variable, Procedure or Function Name",  // 5
  "Invalid or Missing Array Index Value",  // 6
  "Invalid Array Index Type, must be INTEGER",  // 7
  "Array Index Value is Out of Range",  // 8
  "Expected ']'",  // 9
  "Missing/Invalid Character Following Single Quote (')",  // 10
  "Expected Single Quote (')",  // 11
  "Empty Expression",  // 12
  "Type Mismatch Between Operands",  // 13
  "Illegal Operand Type used With Modulus (%) Operator",  // 14
  "Illegal Operand Type used With Addition (+) Operator",  // 15
  "Illegal Operand Type used With Shift (<< or >>) Operator",  // 16
  "Illegal Operand Type used With Divide (/) Operator",  // 17
  "Attempt to Divide (/) Value by Zero (0)",  // 18
  "Attempt to Modulus (%) Value by Zero (0)",  // 19
  "Attempt to Assign to Invalid Value",  // 20
  "Illegal Operand Type used With Bitwise (&,|,^,~) Operator",  // 21
  "Illegal Operand Type used With Logical Operator",  // 22
  "Illegal Operand Type used With Multiply (*) Operator",  // 23
  "Illegal Operand Type used With Subtract (-) Operator",  // 24
  "Expected Assignment (:=) Operator",  // 25
  "Missing or Invalid Variable Name",  // 26
  "Missing or Invalid Variable Type",  // 27
  "Expected Terminator (;)",  // 28
  "Attempt to Redeclare Existing Variable",  // 29
  "Attempt to Use a Keyword as a Variable Name",  // 30
  "Invalid Array Subscript Value",  // 31
  "Invalid Octal Number",  // 32
  "Invalid Hexadecimal Number",  // 33
  "Invalid Real Number",  // 34
  "Missing Double Quote (\") at End of String",  // 35
  "Length of Variable, Procedure or Function Name is More Than 64 Characters",  // 36
  "Maximum Number of Identifiers Have Been Defined",  // 37
  "Can't Open File",  // 38
  "Can't Read File Status to Open",  // 39
  "Error While Reading File",  // 40
  "Error While Writing File",  // 41
  "Expected 'END;' Keyword",  // 42
  "Attempt to Index (using [<index>]) non Array Type Variable",  // 43
  "Attempt to reference (using .property) non Object Type Varable",  // 44
  "Missing or Invalid Property Name",  // 45
  "Invalid use of .<property> reference",  // 46
  "Missing or Invalid Statement",  // 47
  "Expected 'DO' Keyword",  // 48
  "Expected 'THEN' Keyword",  // 49
  "Missing or Invalid FOR Loop Variable Name",  // 50
  "Illegal Variable Type Used in FOR Loop Variable",  // 51
  "Expected 'TO' Keyword",  // 52
  "Expected '('",  // 53
  "Expected ')'",  // 54
  "Incorrect Number of Parameters Specified",  // 55
  "Incorrect Parameter Type Specified",  // 56
  "Attempt to Call a Procedure from an Expression",  // 57
  "Expected Procedure/Function Name to be Specified",  // 58
  "Attempt to Use a Keyword as a Procedure or Function Name",  // 59
  "Missing or Invalid Parameter Type in Declaration",  // 60
  "Missing or Invalid Parameter Name in Declaration",  // 61
  "Expected 'BEGIN' Keyword",  // 62
  "Incorrect Number of Parameters Specified",  // 63
  "Maximum Number of Formal Parameters Exceeded",  // 64
  "Unexpected Symbol",  // 65
  "Attempt to Pass Function Result as a 'Call By Reference' Parameter",  // 66
  "Attempt to use array variable as a 'Call By Reference' Parameter",  // 67
  "Missing or Invalid Return Type Specified in Function Declaration",  // 68
  "Return Value Specified or Missing Terminator (;) in Procedure",  // 69
  "Function Does Not Return a Value",  // 70
  "No Value Returned from Function",  // 71
  "Unreachable Code",  // 72
  "Attempt to Duel Index (using [<index>][<index>]) non Multi-Dimensional Array Type Variable",  // 73
  "Unknown op-mode when during file open() call",  // 74
  "Access Denied",  // 75
  " ",  // 76
  " ",  // 77
  " ",  // 78
  " ",  // 79
  " ",  // 80
  " ",  // 81
  " ",  // 82
  "Attempt to use TDL command in TML mode",  // 83
  "Attempt to use TML command in TDL mode",  // 84
  "Unable to create instance",  // 85
  "Illegal instance object value",  // 86
  "Illegal instance type",  // 87
  "Invalid Parent instance specified",  // 88
  "Invalid meta-name specified",  // 89
  "Meta-model name unknown",  // 90
  "Invalid view selection",  // 91
  "Meta-model definition file(s) missing",  // 92
  "Not a ROOT type",  // 93
  "not a Drawable type",  // 94
  "incorrect type for relationship",  // 95
  "not a text type",  // 96
  "Is Absolute Root instance",  // 97
  "Is Loaded Root instance",  // 98
  "Cannot delete property instance",  // 99
  "Invalid Foreign Link",  // 100
  "Project Already Open",  // 101
  "Project Name Invalid",  // 102
  "Project Name Already Exists",  // 103
  "Project Closed",  // 104
  "File error",  // 105
  "Invalid XML file format",  // 106
  "Incorrect File Format for Image",  // 107
  "Image not loaded",  // 108
  "Upgrade failure",  // 109
  "Downgrade failure",  // 110
  "Close error",  // 111
  "Permission Denied",  // 112
  "Invalid Diagram Instance Specified",  // 113
  "Invalid Link type",  // 114
  "Attempt to connect LINK to descendent of LINK",  // 115
  "Attempt to connect LINK to illegal instance",  // 116
  "Attempt to connect LINK to illegal instance",  // 117
  "Unknown relationship name",  // 118
  "Illegal position iterator",  // 119
  "Invalid Iterator Property",  // 120
  "Invalid index",  // 121
  "Illegal Form ID",  // 122
  "Illegal Form View",  // 123
  "Illegal Decorator",  // 124
  "Menu name unknown",  // 125
  "Invalid side must be ('s', 'd', or 'm')",  // 126
  "Invalid attachment rule",  // 127
  "Invalid URL value specified",  // 128
  "Argument list too big",  // 129
  "File not found",  // 130
  "Invalid file format",  // 131
  "Attempt to load project data created with a later version of ZARN-Tandrel, please upgrade your installation",  // 132
  "Abnormal termination of spawned process",  // 133
  "URL not found",  // 134
  "Sharing Violation",  // 135
  "No Associated Application",  // 136
  "Underlying OS Launch Failure",  // 137
  "BLOB filepath invalid on client",  // 138
  "ASSERTION failed",  // 139
  "Mail initialisation failed",  // 140
  "Mail sending failed",  // 141
  "The underlying meta-model of this project requires a later version of ZARN-Tandrel, please upgrade your installation",  // 142
  "Meta-Name exists",  // 143
  "Unknown Class Name",  // 144
  "Illegal Meta-Type",  // 145
  "Illegal Rel Name",  // 146
  "Illegal Rel ID",  // 147
  "Illegal Menu-type",  // 148
  "Illegal menu name",  // 149
  "Illegal menu ID",  // 150
  "Illegal toolbar name",  // 151
  "Illegal toolbar ID",  // 152
  "Illegal report name",  // 153
  "Illegal report ID",  // 154
  "Illegal band type",  // 155
  "Illegal band ID",  // 156
  "Illegal band item type",  // 157
  "Illegal Geometry",  // 158
  "Unknown Shape Type Name",  // 159
  "Unknown Image Name",  // 160
  "Shape is illegal",  // 161
  "Shape name is illegal",  // 162
  "Unknown Shape Name",  // 163
  "Illegal ratio",  // 164
  "Illegal Shape ID",  // 165
  "Illegal Style",  // 166
  "Illegal Action Type",  // 167
  "Illegal Form Name",  // 168
  "Form Name Exists",  // 169
  "Illegal Form ID",  // 170
  "Item Name Exists",  // 171
  "Illegal Item Name",  // 172
  "Illegal type Name",  // 173
  "Maximum items defined",  // 174
  "Invalid Item ID",  // 175
  "Invalid Property Value",  // 176
  "Invalid Property Name",  // 177
  "Property already exists",  // 178
  "Invalid Property Type",  // 179
  "Invalid Value Type",  // 180
  "Value type mismatch",  // 181
  "Attempt to set constant property",  // 182
  "Invalid Parent Item",  // 183
  "Invalid Direction Spec.",  // 184
  "Unknown meta-type name",  // 185
  "Unknown service name",  // 186
  "Database access failure",  // 187
  "Invalid Login/Password",  // 188
  "Maximum login connections reached",  // 189
  "Invalid instance model name",  // 190
  "Unable to access meta-model file",  // 191
  "Unable to access catalogue",  // 192
  "Project name already in use",  // 193
  "Unable to release edit lock",  // 194
  "I/O access problem",  // 195
  "Instance model locked",  // 196
  "No user picture available",  // 197
  "Access Permission Denied",  // 198
  "Incompatible version of server - Closing Down",  // 199
  "Remote Connection Open",  // 200
  "Remote Connection Closed",  // 201
  "Remote Connection Type",  // 202
  "Incorrect Connection Type",  // 203
  "Remote Open Failed",  // 204
  "Remote Close Failed",  // 205
  "Remote Send Failed",  // 206
  "Remote Receive Failed",  // 207
  "Remote Accept Failed",  // 208
  "Can't resolve remote address",  // 209
  "Remote Connection Timeout",  // 210
  "Remote Connection Broken",  // 211
};

// The table has one entry for each number from 0 to 211, so this comes to 212. The count is taken
// from the array itself and so follows it when a text is added. It is unsigned so that the range
// test in GetErrorText compares two unsigned values.
constexpr unsigned kErrorCount = sizeof kErrorTexts / sizeof kErrorTexts[0];
// Ties the table's length to the last error number: with ERR_REMOTE_CONNECTION_BROKEN at 211, the
// table must hold 212 texts. A new number at the end needs its text in the same change, and this
// line must then name the new last constant. It also catches a lost comma between two texts, since
// the compiler would join the two literals into one and leave the table an entry short. It checks
// the length alone: two texts that changed places would still compile, and each number would then
// show the other's text.
static_assert(kErrorCount == ERR_REMOTE_CONNECTION_BROKEN + 1);

}  // namespace

// Looks the text up by position, so the number is the index: 18 gives "Attempt to Divide (/) Value
// by Zero (0)". The result is never null, which lets the functions below format or append it
// without a test. It points to a string literal, so it stays valid for the whole run and the
// caller must not free it. A number outside the table gives a single space, the same text as
// entries 76 to 82, so a caller can't tell the two cases apart by the text.
const char* GetErrorText(int code) {
  // Compared unsigned so that negative numbers fall outside the table too.
  const unsigned index = static_cast<unsigned>(code);
  // With 212 entries, 211 is the last index that reads the table and 212 already gives the space.
  // A code of -1 becomes the largest unsigned value, so this one comparison covers both ends of
  // the range.
  return index < kErrorCount ? kErrorTexts[index] : " ";
}

// The parameters have the same names as the members. In the initialiser list the outer name is the
// member and the inner one the parameter.
CzARNPLError::CzARNPLError(error_t code, const char* text) : code(code) {
  // Inside the body plain "text" means the parameter, so the member has to be reached through
  // this. A null pointer is not passed on; the member then stays as its default constructor left
  // it.
  if (text != nullptr) this->text.AssignText(text);
}

// Shows the stored number and text through ShowScriptError and passes back what the box returned.
// It changes nothing in the object, so it can be called again.
int CzARNPLError::ReportError() const {
  // An empty text is turned into null because ShowScriptError tests its extra text for null only;
  // an empty string would add a line break with nothing after it. The line number is 0 because the
  // object is given none, which leaves the line part out of the message.
  return ShowScriptError(code, text.Length() != 0 ? text.Text() : nullptr, 0, MB_ICONEXCLAMATION);
}

// Builds the message in up to two parts: the number with its table text, and below it the caller's
// extra text if there is one. The style goes to the box unchanged, and the box's result goes back
// to the caller.
int ShowScriptError(int code, const char* extra, std::uint32_t line, unsigned style) {
  std::string message = line != 0
      ? Format("ZARN-PL Error: %i %s on or before line %lu", code, GetErrorText(code), line)
      : Format("ZARN-PL Error: %i %s", code, GetErrorText(code));
  // Only null means that there is no extra text. The test also guards the append below, because a
  // std::string must not be given a null character pointer.
  if (extra != nullptr) {
    message += '\n';
    message += extra;
  }
  return UserInterface().MessageBox(message, kApplicationTitle, style, BoxOwner::MainWindow);
}

// Unlike ShowScriptError, this puts the caller's text first and the table text below it, and shows
// neither the number nor a line. The text "a.txt" with code 130 gives "a.txt" and under it "File
// not found". The icon and button are fixed here rather than chosen by the caller.
int ShowErrorWithMessage(int code, const char* text) {
  // Constructing a std::string from a null pointer is undefined, so null is replaced by an empty
  // string.
  std::string message = text != nullptr ? text : "";
  // Added even when there is no caller's text; the message then starts with an empty line and the
  // table text stands on the second.
  message += '\n';
  message += GetErrorText(code);
  return UserInterface().MessageBox(message, kApplicationTitle, MB_ICONSTOP | MB_OK,
                                    BoxOwner::MainWindow);
}

}  // namespace zarn
