
export default class TempeloExtension extends Extension {
    enable() {
        this._topBar = new TempeloTopBar();
        this._topBar.enable();
    }

    disable() {
        this._topBar.disable();
        this._topBar = null;
    }
}
