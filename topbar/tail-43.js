
function init() {
    return new TempeloTopBar();
}
