.pragma library

// Numeric constants shared by the screens.

// Shortest feedback comment the form accepts.
var FEEDBACK_FORM_MIN_LENGTH = 1
